/*
 * Keeps the eight language clips of one text in step: frame and visibility calls go to every clip
 * found, skipping missing ones, while choose leaves at most one visible. Clips are looked up once,
 * in the constructor.
 */
#include "pages/text_variants.h"

std::string_view TextVariants::suffixFor(std::string_view code) {
    // "zh-CN" selects ZH, while "zh" or "fr-FR" matches no entry and falls to EN.
    for (const auto& l : kLanguages)
        if (l.code == code) return l.suffix;
    return "EN";
}

std::array<std::string, 8> TextVariants::names(const std::string& base) {
    std::array<std::string, 8> out;
    for (std::size_t k = 0; k < kLanguages.size(); ++k)
        out[k] = base + std::string(kLanguages[k].suffix);
    return out;
}

TextVariants::TextVariants(const rt::MovieClip& owner, const std::string& base) {
    const auto all = names(base);
    for (std::size_t k = 0; k < all.size(); ++k) clips_[k] = owner.child(all[k]);
}

void TextVariants::choose(std::string_view code) {
    const std::string_view suffix = suffixFor(code);
    // Compares suffixes, not codes, so an unknown code still selects the EN clip.
    for (std::size_t k = 0; k < clips_.size(); ++k)
        if (clips_[k]) clips_[k]->setVisible(kLanguages[k].suffix == suffix);
}

void TextVariants::gotoAndStop(int frame) {
    for (auto& c : clips_)
        if (c) c->gotoAndStop(frame);
}

void TextVariants::gotoAndPlay(int frame) {
    for (auto& c : clips_)
        if (c) c->gotoAndPlay(frame);
}

void TextVariants::nextFrame() {
    for (auto& c : clips_)
        if (c) c->nextFrame();
}

void TextVariants::setVisible(bool visible) {
    for (auto& c : clips_)
        if (c) c->setVisible(visible);
}

std::shared_ptr<rt::MovieClip> TextVariants::shown() const {
    for (auto& c : clips_)
        if (c && c->visible()) return c;
    return nullptr;
}
