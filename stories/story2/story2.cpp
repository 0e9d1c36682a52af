#include "stories/story2/story2.h"

#include "pages/page_registry.h"
#include "stories/story2/page01_219.h"

void registerStory2(rt::ClassRegistry& classes) {
    addPage<page01_219>(classes, "page01_219");
}
