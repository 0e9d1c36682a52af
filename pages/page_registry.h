// Registering a page class: its artwork needs come from the page's own
// tables, so no page writes them by hand. A page class declares, as static
// members, the tables that mirror its page:
//
//   kTextSets   its text variant sets ("textePage04"; eight clips each)
//   kHotspots   its hotspot rows (pages/hotspots.h)
//   kClips      every other clip its code touches (dots for grandchildren)
//   kLabels     labels its own timeline must have (optional)
//
// and, where its game objects are rows of a table of their own (toys,
// pieces, stages), a static gameClips(std::vector<std::string>&) that adds
// the clips those rows name;
//
// and every page needs the two stars and the next-page arrow.
#pragma once

#include <string>

#include "pages/page.h"
#include "runtime/artwork.h"

template <class P>
rt::ClassNeeds pageNeeds() {
    rt::ClassNeeds n;
    for (const char* name : Page::kRewardClips) n.children.push_back(name);
    if constexpr (requires { P::kTextSets; })
        for (const char* base : P::kTextSets)
            for (const auto& name : TextVariants::names(base)) n.children.push_back(name);
    if constexpr (requires { P::kHotspots; })
        for (const HotspotRow& row : P::kHotspots) {
            n.children.push_back(row.name);
            if (row.animates) n.children.push_back(row.animates);
        }
    if constexpr (requires { P::kClips; })
        for (const char* name : P::kClips) n.children.push_back(name);
    if constexpr (requires { P::gameClips(n.children); }) P::gameClips(n.children);
    if constexpr (requires { P::kLabels; })
        for (const char* label : P::kLabels) n.labels.push_back(label);
    return n;
}

template <class P>
void addPage(rt::ClassRegistry& classes, const std::string& name) {
    classes.add(
        name, [](rt::Player& p) { return std::make_shared<P>(p); }, pageNeeds<P>());
}
