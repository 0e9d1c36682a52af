// A text variant set: one text in eight clips that differ only in their
// suffix (FR EN DE ES IT JA KO ZH). One is shown, chosen by the device's
// primary language code; all eight always move together, so they never
// drift apart.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/movie_clip.h"

class TextVariants {
  public:
    struct Language {
        std::string_view suffix;
        std::string_view code;
    };
    // In the order the codes are compared; EN is also the fallback.
    static constexpr std::array<Language, 8> kLanguages{{{"FR", "fr"},
                                                         {"EN", "en"},
                                                         {"DE", "de"},
                                                         {"ES", "es"},
                                                         {"IT", "it"},
                                                         {"JA", "ja"},
                                                         {"KO", "ko"},
                                                         {"ZH", "zh-CN"}}};

    // The suffix a language code selects: an exact, case-sensitive match, else EN.
    static std::string_view suffixFor(std::string_view code);
    // Every child name of a set ("textePage01" -> "textePage01FR", ...).
    static std::array<std::string, 8> names(const std::string& base);

    TextVariants() = default;
    // Finds the eight clips base + suffix among owner's children.
    TextVariants(const rt::MovieClip& owner, const std::string& base);

    // Shows the variant of the language and hides the seven others.
    void choose(std::string_view code);
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void nextFrame();
    void setVisible(bool visible);
    // The variant shown, or null.
    std::shared_ptr<rt::MovieClip> shown() const;

  private:
    std::array<std::shared_ptr<rt::MovieClip>, 8> clips_;
};
