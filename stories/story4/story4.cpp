/*
 * Enters the five page classes of story 4 in the given class registry, each under a string spelled
 * exactly like its C++ class name.
 */
#include "stories/story4/story4.h"

#include "pages/page_registry.h"
#include "stories/story4/page01_560.h"
#include "stories/story4/page02_586.h"
#include "stories/story4/page03_616.h"
#include "stories/story4/page06_648.h"
#include "stories/story4/page07_672.h"

void registerStory4(rt::ClassRegistry& classes) {
    addPage<page01_560>(classes, "page01_560");
    addPage<page02_586>(classes, "page02_586");
    addPage<page03_616>(classes, "page03_616");
    addPage<page06_648>(classes, "page06_648");
    addPage<page07_672>(classes, "page07_672");
}
