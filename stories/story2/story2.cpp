/*
 * Enters each page class of the story in the given registry under a string equal to its class
 * name.
 */
#include "stories/story2/story2.h"

#include "pages/page_registry.h"
#include "stories/story2/page01_219.h"
#include "stories/story2/page02_272.h"
#include "stories/story2/page03_297.h"
#include "stories/story2/page04_319.h"
#include "stories/story2/page05_349.h"
#include "stories/story2/page06_372.h"
#include "stories/story2/page07_402.h"

// The strings are written by hand, so renaming a class means changing its string too.
void registerStory2(rt::ClassRegistry& classes) {
    addPage<page01_219>(classes, "page01_219");
    addPage<page02_272>(classes, "page02_272");
    addPage<page03_297>(classes, "page03_297");
    addPage<page04_319>(classes, "page04_319");
    addPage<page05_349>(classes, "page05_349");
    addPage<page06_372>(classes, "page06_372");
    addPage<page07_402>(classes, "page07_402");
}
