// The store page, opened by the parental gate's right answer: the maker's
// pages in the device's browser, or the local store service in the
// embedded web view, as the edition prescribes.
#include "promotion/build_settings.h"
#include "promotion/refs_android.h"
#include "promotion/store_address.h"
#include "promotion/store_promotion.h"

StoreWebView::~StoreWebView() {
    hide();
}

// Only records the viewport; the host hears of it in loadURL(), which does nothing unless this ran
// first.
void StoreWebView::show(host::Viewport viewport) {
    viewport_ = viewport;
    shown_ = true;
}

void StoreWebView::loadURL(const host::PrivateAddress& address) {
    if (auto* web = StorePromotion::web(); shown_ && web) web->showWebView(viewport_, address);
}

// The shown_ test makes a repeated call harmless, as when the destructor follows the close button.
void StoreWebView::hide() {
    if (auto* web = StorePromotion::web(); shown_ && web) web->hideWebView();
    shown_ = false;
}

// Reached from answer() on the right button. Whatever the edition, resetAll() then closes the gate
// and draws the next question.
void StorePromotion::openStore() {
    if (RefsANDROID::isANDROID) {
        url = promotion::makerPage(storeServer(), "/fumboapps/index.html");
        if (web_) web_->openBrowser(url);
    }
    if (RefsANDROID::isTROVEL) {
        url = promotion::makerPage(storeServer(), "/fumboapps/appstrovel.html");
        if (web_) web_->openBrowser(url);
    }
    if (RefsANDROID::isPLONDER) storeViewSetUp();
    resetAll();
}

void StorePromotion::storeViewSetUp() {
    rt::Player& p = player();
    const int W = p.stage().stageWidth(), H = p.stage().stageHeight();
    // Multiplied before dividing, since 90 / 100 alone is 0 in integers. A stage 1024 wide gives w
    // = 921 and a left edge of 512 - 460 = 52.
    const int w = W * kStoreViewPercent / 100, h = H * kStoreViewPercent / 100;
    if (webView) webView->show({W / 2 - w / 2, H / 2 - h / 2, w, h});
    // The cover goes on before the close button, so that the button lies above it and can be
    // clicked.
    if (mRectangle) p.stage().addChild(mRectangle);
    if (mCloseButton) {
        p.stage().addChild(mCloseButton);
        mCloseButton->setPosition({0, 0});
        mCloseButton->addEventListener(rt::EventType::Click, this,
                                       &StorePromotion::CloseButtonClick);
    }
    if (webView)
        webView->loadURL(
            promotion::localStoreAddress(langueCourante, promotion::BuildSettings::storeToken));
}

// The parent tests let this run when either object is already off the stage. Both are kept for the
// next opening.
void StorePromotion::CloseButtonClick(rt::Event&) {
    if (webView) webView->hide();
    rt::Stage& stage = player().stage();
    if (mCloseButton && mCloseButton->parent() == &stage) stage.removeChild(*mCloseButton);
    if (mRectangle && mRectangle->parent() == &stage) stage.removeChild(*mRectangle);
}
