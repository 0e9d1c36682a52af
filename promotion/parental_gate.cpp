// The parental gate: an arithmetic question with three answer buttons; the
// right answer opens the store page as the edition prescribes, any other
// click closes the gate. Each closing draws a new question.
#include <sstream>

#include "promotion/store_promotion.h"

namespace {

// The opacity as the trace writes it: 0.5, 0.
std::string opacity(double a) {
    std::ostringstream s;
    s << a;
    return s.str();
}

// Where the answers a0 (right), a1, a2 go for each rnd1: the texts of
// opt1, opt2 and opt3, by answer index.
constexpr int kPlacement[3][3] = {
    {0, 1, 2},  // rnd1 = 1
    {2, 0, 1},  // rnd1 = 2
    {1, 2, 0},  // rnd1 = 3
};

}  // namespace

void StorePromotion::charge_question() {
    rt::Player& p = player();
    rnd1 = p.randomInt(1, 3);
    rnd2 = p.randomInt(0, static_cast<int>(questions.size()) - 1);
    if (!Pcontrol) return;
    if (auto q = Pcontrol->child<rt::TextField>("questionTxt")) q->setText(questions[rnd2]);
    for (int b = 0; b < 3; ++b) {
        const std::string n = std::to_string(b + 1);
        auto button = Pcontrol->child("opt" + n);
        auto text = button ? button->child<rt::TextField>("opt" + n + "Txt") : nullptr;
        if (text) text->setText(answers[rnd2][kPlacement[rnd1 - 1][b]]);
    }
}

void StorePromotion::addParentalControl() {
    if (!Pcontrol || !rectangle) return;
    rt::Player& p = player();
    const double W = p.stage().stageWidth(), H = p.stage().stageHeight();
    rectangle = std::make_shared<rt::Shape>(p);
    rectangle->setName("rectangle");
    rectangle->beginFill(kDimColour);
    rectangle->drawRect(-W / 2, -H / 2, 2 * W, 2 * H);
    rectangle->endFill();
    rectangle->setAlpha(kDimAlpha);
    Pcontrol->addChildAt(rectangle, 0);
    main_.trace("after add " + opacity(rectangle->alpha()));
    main_.addChild(Pcontrol);
    Pcontrol->setPosition({W / 2, H / 2});
    Pcontrol->addEventListener(rt::EventType::Click, this, &StorePromotion::stageClick);
}

void StorePromotion::answer(int button) {
    if (button == rnd1)
        openStore();
    else
        resetAll();
}

void StorePromotion::ButtonAction1(rt::Event&) {
    answer(1);
}
void StorePromotion::ButtonAction2(rt::Event&) {
    answer(2);
}
void StorePromotion::ButtonAction3(rt::Event&) {
    answer(3);
}

void StorePromotion::stageClick(rt::Event& e) {
    const rt::DisplayObject* parent = e.target ? e.target->parent() : nullptr;
    const bool onAnswer =
        parent && Pcontrol &&
        (parent == Pcontrol->child("opt1").get() || parent == Pcontrol->child("opt2").get() ||
         parent == Pcontrol->child("opt3").get());
    if (onAnswer) {
        main_.trace("bouton true");
        return;
    }
    main_.trace("bouton false");
    resetAll();
    if (Pcontrol)
        Pcontrol->removeEventListener(rt::EventType::Click, this, &StorePromotion::stageClick);
}

void StorePromotion::resetAll() {
    if (!rectangle || !Pcontrol) return;
    main_.trace("before " + opacity(rectangle->alpha()));
    rectangle->setAlpha(0);
    main_.trace("after " + opacity(rectangle->alpha()));
    if (rectangle->parent() != Pcontrol.get()) return;  // closed already by this click
    Pcontrol->removeChild(*rectangle);
    if (Pcontrol->parent() == &main_) main_.removeChild(*Pcontrol);
    charge_question();
    if (imageLoader && imageLoader->parent() == &main_) {
        main_.removeChild(*imageLoader);
        AffichageBanniere();
    }
}
