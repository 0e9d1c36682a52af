// The store promotion of the menu: the connectivity probe, the banner or
// the more-apps button, the parental gate and the store page. Its fields
// are the main timeline's, which owns it; the menu frame sets them up
// afresh on every arrival.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hosts/web.h"
#include "runtime/player.h"

// The embedded web view of the store page: shown on the stage with a
// viewport, then given its address; hidden by detaching it. It reaches the
// host's web only while the host has it attached.
class StoreWebView {
  public:
    StoreWebView() = default;
    StoreWebView(const StoreWebView&) = delete;
    StoreWebView& operator=(const StoreWebView&) = delete;
    ~StoreWebView();

    void show(host::Viewport viewport);
    void loadURL(const host::PrivateAddress& address);
    void hide();
    bool shown() const { return shown_; }

  private:
    host::Viewport viewport_;
    bool shown_ = false;
};

class StorePromotion : public rt::Object {
  public:
    explicit StorePromotion(rt::MovieClip& mainTimeline) : main_(mainTimeline) {}

    // The device's web, given by the host (null: none, and no requests).
    static void attach(host::Web* web);
    static host::Web* web() { return web_; }

    // The promotion's steps of the menu frame's script.
    void setUpMenu();
    // Hidden on the story and bonus frames and while the options panel is open.
    void setBannerVisible(bool visible);

    // Banner and more-apps button.
    void startProbe();
    void onProbeStatus(bool redirected);
    void AffichageBanniere();
    void clickBanni(rt::Event& e);
    void onClickmoreApps(rt::Event& e);

    // The parental gate.
    void addParentalControl();
    void charge_question();
    void ButtonAction1(rt::Event& e);
    void ButtonAction2(rt::Event& e);
    void ButtonAction3(rt::Event& e);
    void stageClick(rt::Event& e);
    void resetAll();

    // The store page.
    void openStore();
    void storeViewSetUp();
    void CloseButtonClick(rt::Event& e);

    std::string url;
    std::shared_ptr<rt::MovieClip> Pcontrol;
    std::shared_ptr<rt::Shape> rectangle;
    std::shared_ptr<rt::Loader> imageLoader;
    std::vector<std::string> questions;
    std::vector<std::array<std::string, 3>> answers;
    int rnd1 = 1;
    int rnd2 = 0;
    std::unique_ptr<StoreWebView> webView;
    std::shared_ptr<rt::MovieClip> mCloseButton;
    std::shared_ptr<rt::Shape> mRectangle;
    std::vector<std::string> langueCourante;

    // The parental gate's dimming colour and opacity.
    static constexpr std::uint32_t kDimColour = 0x00CC99;
    static constexpr double kDimAlpha = 0.5;
    // Where the banner stands on the main timeline.
    static constexpr double kBannerX = 6, kBannerY = 0;
    // The store view's share of the stage, in per cent.
    static constexpr int kStoreViewPercent = 90;

  private:
    void answer(int button);
    rt::Player& player() const { return main_.player(); }
    std::string storeServer() const;

    rt::MovieClip& main_;
    static host::Web* web_;  // the host's, between attach and detach
};
