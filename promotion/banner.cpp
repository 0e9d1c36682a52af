// The connectivity probe, the banner and the more-apps button.
#include "hosts/web.h"
#include "pages/text_variants.h"
#include "promotion/build_settings.h"
#include "promotion/refs_android.h"
#include "promotion/store_address.h"
#include "promotion/store_promotion.h"

namespace {
constexpr std::string_view kBannerIos = "/fumboapps/images/bannerBook04ios.png";
constexpr std::string_view kBannerPlonder = "/fumboapps/images/bannerBook04plonder.png";
}  // namespace

// Shared by every StorePromotion and read by StoreWebView through web(). It stays null until
// attach(), so each use tests it first.
host::Web* StorePromotion::web_ = nullptr;

void StorePromotion::attach(host::Web* web) {
    web_ = web;
}

// A server address set on the host's web wins over the build setting. It is read at each call, so
// nothing here keeps an older one.
std::string StorePromotion::storeServer() const {
    if (web_ && web_->storeServer) return *web_->storeServer;
    return std::string(promotion::BuildSettings::storeServer);
}

void StorePromotion::setUpMenu() {
    rt::Player& p = player();
    const int W = p.stage().stageWidth(), H = p.stage().stageHeight();
    url.clear();
    // A gate left open by an earlier visit must leave the display before its pointer is replaced,
    // because resetAll() could no longer reach it afterwards.
    if (Pcontrol && Pcontrol->parent()) Pcontrol->parent()->removeChild(*Pcontrol);
    Pcontrol = rt::instantiate(p, p.library(), "parentalControl");
    Pcontrol->setName("Pcontrol");
    Pcontrol->enterFirstFrame();
    TextVariants(*Pcontrol, "gateTitle").choose(p.language());
    TextVariants(*Pcontrol, "gateHint").choose(p.language());
    // Only an empty stand-by: addParentalControl() refuses to open the gate while this is null,
    // then puts a freshly drawn shape in its place.
    rectangle = std::make_shared<rt::Shape>(p);
    // The loader of an earlier visit has nothing more to show: it leaves
    // the display instead of piling up there hidden.
    if (imageLoader && imageLoader->parent()) imageLoader->parent()->removeChild(*imageLoader);
    imageLoader = std::make_shared<rt::Loader>(p);
    imageLoader->setName("imageLoader");
    // The loader must exist before the report comes, since AffichageBanniere() does nothing
    // without one.
    startProbe();
    imageLoader->addEventListener(rt::EventType::Click, this, &StorePromotion::clickBanni);
    if (auto more = main_.child<rt::DisplayObject>("moreApps"))
        more->addEventListener(rt::EventType::Click, this, &StorePromotion::onClickmoreApps);

    // The object outlives a visit to the menu, so both lists are emptied first, or they would grow
    // at each arrival. They run in parallel: answers[i] belongs to questions[i].
    questions.clear();
    answers.clear();
    for (const auto& q : promotion::BuildSettings::questions) {
        questions.emplace_back(q.text);
        answers.push_back(
            {std::string(q.answers[0]), std::string(q.answers[1]), std::string(q.answers[2])});
    }
    // Needs the new Pcontrol and both filled lists, because it draws an index into them and writes
    // the texts into the gate's fields.
    charge_question();
    if (auto b = Pcontrol->child<rt::DisplayObject>("opt1"))
        b->addEventListener(rt::EventType::Click, this, &StorePromotion::ButtonAction1);
    if (auto b = Pcontrol->child<rt::DisplayObject>("opt2"))
        b->addEventListener(rt::EventType::Click, this, &StorePromotion::ButtonAction2);
    if (auto b = Pcontrol->child<rt::DisplayObject>("opt3"))
        b->addEventListener(rt::EventType::Click, this, &StorePromotion::ButtonAction3);

    // Replacing the old view runs its destructor, which hides a store page still shown.
    webView = std::make_unique<StoreWebView>();
    if (mCloseButton && mCloseButton->parent()) mCloseButton->parent()->removeChild(*mCloseButton);
    mCloseButton = rt::instantiate(p, p.library(), "CloseButton");
    mCloseButton->setName("mCloseButton");
    mCloseButton->enterFirstFrame();
    if (mRectangle && mRectangle->parent()) mRectangle->parent()->removeChild(*mRectangle);
    // An opaque black cover of the whole stage, only prepared here; storeViewSetUp() puts it on
    // the display.
    mRectangle = std::make_shared<rt::Shape>(p);
    mRectangle->setName("mRectangle");
    mRectangle->beginFill(0x000000, 1);
    mRectangle->drawRect(0, 0, W, H);
    mRectangle->endFill();
    langueCourante = p.languages();
}

void StorePromotion::setBannerVisible(bool visible) {
    if (imageLoader) imageLoader->setVisible(visible);
}

// The host's probe address, when set, wins over the build setting. With no web or an empty address
// no probe is sent, and the banner and button stay as they are.
void StorePromotion::startProbe() {
    if (!web_) return;
    const std::string address =
        web_->probeUrl ? *web_->probeUrl : std::string(promotion::BuildSettings::probeUrl);
    if (address.empty()) return;
    // The report may come after this object is gone. The weak pointer then fails to lock and the
    // report is dropped; otherwise keep holds the object alive during the call.
    std::weak_ptr<Object> self = weak_from_this();
    web_->probe(address, [self](bool redirected) {
        if (auto keep = std::static_pointer_cast<StorePromotion>(self.lock()))
            keep->onProbeStatus(redirected);
    });
}

// Runs when the status report arrives, on the menu or after it was left.
void StorePromotion::onProbeStatus(bool redirected) {
    auto more = main_.child<rt::DisplayObject>("moreApps");
    if (redirected) {
        AffichageBanniere();
        if (more) more->setVisible(false);
    } else if (more) {
        more->setVisible(true);
    }
}

// Runs on a redirected probe and again from resetAll() when the gate closes over a banner. An
// edition with none of the three flags leaves the address empty and gets no banner.
void StorePromotion::AffichageBanniere() {
    std::string address;
    if (RefsANDROID::isANDROID) address = promotion::makerPage(storeServer(), kBannerIos);
    if (RefsANDROID::isTROVEL) address = promotion::makerPage(storeServer(), kBannerIos);
    if (RefsANDROID::isPLONDER) address = promotion::makerPage(storeServer(), kBannerPlonder);
    if (address.empty() || !imageLoader) return;
    if (web_) {
        // Tied to this loader rather than to the promotion: setUpMenu() makes a new one at each
        // arrival, and a late picture must not land in it.
        std::weak_ptr<Object> loader = imageLoader->weak_from_this();
        web_->fetchImage(address, [loader](std::vector<unsigned char> png) {
            if (auto keep = std::static_pointer_cast<rt::Loader>(loader.lock()))
                keep->loadBytes(std::move(png));
        });
    }
    // The loader is placed without waiting for its picture. resetAll() takes its parent as the
    // sign that a banner is up.
    main_.addChild(imageLoader);
    imageLoader->setPosition({kBannerX, kBannerY});
}

// A click opens the gate, not the store: openStore() is reached only through the right answer.
void StorePromotion::clickBanni(rt::Event&) {
    addParentalControl();
}

void StorePromotion::onClickmoreApps(rt::Event&) {
    addParentalControl();
}
