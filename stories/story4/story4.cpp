#include "stories/story4/story4.h"

#include "pages/page_registry.h"
#include "stories/story4/page01_560.h"
#include "stories/story4/page03_616.h"

void registerStory4(rt::ClassRegistry& classes) {
    classes.add<page01_560>("page01_560");
    classes.add<page03_616>("page03_616");
}
