#include "bonus/bonus_path_game.h"

namespace {
// The game's raised place while carried, counted from 0 at the back: above
// the paths, the zones and the target.
constexpr int kCarriedIndex = 17;

// Games, paths and go buttons are numbered 1 to 6.
std::string twoDigits(int n) {
    return {char('0' + n / 10 % 10), char('0' + n % 10)};
}

std::string pageName(int game, const std::string& stem) {
    return stem + "Page" + twoDigits(game);
}
}  // namespace

const std::array<BonusPathGame::Handler, 6> BonusPathGame::kGoHandlers = {
    &BonusPathGame::onTouchTapgo01, &BonusPathGame::onTouchTapgo02, &BonusPathGame::onTouchTapgo03,
    &BonusPathGame::onTouchTapgo04, &BonusPathGame::onTouchTapgo05, &BonusPathGame::onTouchTapgo06};

BonusPathGame::BonusPathGame(rt::Player& player, const BonusGameRow& game)
    : Page(player),
      game_(&game),
      arriverNames_{pageName(game.number, "ACTarriver01"), pageName(game.number, "ACTarriver02")},
      arriverHotspots_{{{.name = arriverNames_[0].c_str(), .key = game.before},
                        {.name = arriverNames_[1].c_str(),
                         .key = game.after,
                         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
                         .twinOf = arriverNames_[0].c_str()}}} {
    addFrameScript(1, &BonusPathGame::setUp);
}

std::string BonusPathGame::named(const std::string& stem) const {
    return pageName(game_->number, stem);
}
std::string BonusPathGame::zone(int k) const {
    return named("zone" + twoDigits(k));
}
std::string BonusPathGame::chemin(int k) const {
    return named("chemin" + twoDigits(k));
}
std::string BonusPathGame::goButton(int n) {
    return "go" + twoDigits(n);
}

rt::ClassNeeds BonusPathGame::needsOf(const BonusGameRow& game) {
    auto name = [&](const std::string& stem) { return pageName(game.number, stem); };
    rt::ClassNeeds n;
    n.children = {
        name("perso"), name("arriver"), name("ACTarriver01"), name("ACTarriver02"), name("reset"),
        "starWin",     "starWin2"};
    if (game.hitAreaChild) n.children.push_back(name("perso") + "." + name("ACTperso"));
    for (int k = 1; k <= game.paths; ++k) {
        n.children.push_back(name("zone" + twoDigits(k)));
        n.children.push_back(name("chemin" + twoDigits(k)));
    }
    for (int other = 1; other <= 6; ++other)
        if (other != game.number) n.children.push_back(goButton(other));
    return n;
}

void BonusPathGame::placeAtStart(rt::DisplayObject& perso) const {
    perso.setPosition(game_->start);
}

std::shared_ptr<rt::DisplayObject> BonusPathGame::hitArea() const {
    auto perso = clip(named("perso"));
    if (!game_->hitAreaChild || !perso) return perso;
    return perso->child<rt::DisplayObject>(named("ACTperso"));
}

TextVariants BonusPathGame::sectionTexts() const {
    if (auto* section = dynamic_cast<rt::MovieClip*>(parent()))
        return TextVariants(*section, "texte");
    return {};
}

void BonusPathGame::setUp() {
    // The section chose the text language; the game chooses none.
    stop();
    player().setInputMode(rt::InputMode::TouchPoint);

    persoArriver = false;
    recompense = false;
    makeRewardTimer(game_->delayMs);
    useHotspots(arriverHotspots_);
    if (auto perso = clip(named("perso"))) {
        placeAtStart(*perso);
        perso->setScale(1);
        perso->addEventListener(rt::EventType::TouchBegin, this, &BonusPathGame::dragperso);
        // Game 1 hears the drop only once the character has been grabbed.
        if (game_->number != 1)
            perso->addEventListener(rt::EventType::TouchEnd, this, &BonusPathGame::dropperso);
    }
    addEventListener(rt::EventType::EnterFrame, this, &BonusPathGame::OnEnterFrameFinish);

    if (auto reset = child<rt::DisplayObject>(named("reset")))
        reset->addEventListener(rt::EventType::TouchTap, this, &BonusPathGame::onTOUCH_TAPReset);
    for (int other = 1; other <= 6; ++other) {
        if (other == game_->number) continue;
        if (auto go = child<rt::DisplayObject>(goButton(other)))
            go->addEventListener(rt::EventType::TouchTap, this, kGoHandlers[other - 1]);
    }
    attachHotspots();
}

// --- the character ---

void BonusPathGame::dragperso(rt::Event& e) {
    auto perso = clip(named("perso"));
    if (!perso) return;
    pickUp(*perso, e, kCarriedIndex, game_->carriedScale);
    if (game_->number == 1) perso->gotoAndStop(2);
    soundFumboV04::playpersoDrag();
    if (game_->number == 1)
        perso->addEventListener(rt::EventType::TouchEnd, this, &BonusPathGame::dropperso);
}

// Every zone the character's hit area overlaps starts its run, in number
// order; a drop beside the last zone puts the character back at its start
// (where, after a drop on another zone, it waits hidden for its run's end).
void BonusPathGame::dropperso(rt::Event& e) {
    auto perso = clip(named("perso"));
    if (!perso) return;
    letGo(*perso, e);
    soundFumboV04::playpersoDrop();
    if (game_->number == 1) perso->gotoAndStop(1);

    auto hit = hitArea();
    bool lastOverlaps = false;
    for (int k = 1; k <= game_->paths; ++k) {
        auto z = child<rt::DisplayObject>(zone(k));
        lastOverlaps = hit && z && overlaps(*hit, *z);
        if (!lastOverlaps) continue;
        perso->setVisible(false);
        if (auto path = clip(chemin(k))) path->gotoAndPlay(2);
        game_->playPath.play();
        if (game_->isRight(k)) persoArriver = true;
    }
    if (!lastOverlaps) placeAtStart(*perso);
}

// --- the finish check, the reward ---

// Runs every frame. The arrival starts the reward's delay and ends the
// check; until then every frame stops the timer, so a reward still waiting
// when the game is reset (persoArriver false again) is cancelled.
void BonusPathGame::OnEnterFrameFinish(rt::Event&) {
    timerStarWin->addEventListener(rt::EventType::TimerComplete, this,
                                   &BonusPathGame::timerStarWinComplete);
    if (persoArriver) {
        timerStarWin->start();
        removeEventListener(rt::EventType::EnterFrame, this, &BonusPathGame::OnEnterFrameFinish);
    } else {
        timerStarWin->stop();
    }
}

// No next-page arrow and no trace here, unlike a story page's reward.
void BonusPathGame::timerStarWinComplete(rt::Event&) {
    recompense = true;
    sectionTexts().gotoAndStop(2);
    swapHotspot(arriverNames_[0], arriverNames_[1]);
    if (auto s = clip("starWin")) s->gotoAndPlay(2);
    if (auto s = clip("starWin2")) s->gotoAndPlay(2);
    soundFumboV04::playstarWin();
}

// --- reset and go buttons ---

// Back to waiting: the character at its start (at whatever scale it has),
// the target waiting, every run cut off, the first hotspot and text.
void BonusPathGame::resetAll() {
    trace("replay");
    addEventListener(rt::EventType::EnterFrame, this, &BonusPathGame::OnEnterFrameFinish);
    if (auto perso = clip(named("perso"))) {
        perso->setVisible(true);
        placeAtStart(*perso);
    }
    if (auto target = clip(named("arriver"))) target->gotoAndStop(1);
    persoArriver = false;
    recompense = false;
    for (int k = 1; k <= game_->paths; ++k)
        if (auto path = clip(chemin(k))) path->gotoAndStop(1);
    swapHotspot(arriverNames_[1], arriverNames_[0]);
    sectionTexts().gotoAndStop(1);
}

void BonusPathGame::onTOUCH_TAPReset(rt::Event&) {
    resetAll();
    soundFumboV04::playonglets();
}

void BonusPathGame::goToGame(int n) {
    resetAll();
    soundFumboV04::playonglets();
    if (auto* section = dynamic_cast<rt::MovieClip*>(parent())) section->gotoAndStop(n);
}

void BonusPathGame::onTouchTapgo01(rt::Event&) {
    goToGame(1);
}
void BonusPathGame::onTouchTapgo02(rt::Event&) {
    goToGame(2);
}
void BonusPathGame::onTouchTapgo03(rt::Event&) {
    goToGame(3);
}
void BonusPathGame::onTouchTapgo04(rt::Event&) {
    goToGame(4);
}
void BonusPathGame::onTouchTapgo05(rt::Event&) {
    goToGame(5);
}
void BonusPathGame::onTouchTapgo06(rt::Event&) {
    goToGame(6);
}

// --- the ends of the runs ---

void BonusPathGame::persoRetour() {
    if (auto perso = clip(named("perso"))) {
        perso->setVisible(true);
        placeAtStart(*perso);
    }
}

void BonusPathGame::persoArrive() {
    if (auto target = clip(named("arriver"))) target->gotoAndStop(2);
    setShown(named("perso"), false);
}
