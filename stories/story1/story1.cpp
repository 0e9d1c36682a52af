/*
 * Enters story 1's six page classes and two clip classes in the class registry, each under a
 * string equal to its C++ class name. The pages go in through addPage, the other two clips
 * directly through classes.add.
 */
#include "stories/story1/story1.h"

#include "pages/page_registry.h"
#include "stories/story1/oiseauAnim_74.h"
#include "stories/story1/page01_70.h"
#include "stories/story1/page02_106.h"
#include "stories/story1/page03_136.h"
#include "stories/story1/page04_164.h"
#include "stories/story1/page05_185.h"
#include "stories/story1/page06_201.h"
#include "stories/story1/rideauGauchePage01_89.h"

void registerStory1(rt::ClassRegistry& classes) {
    addPage<page01_70>(classes, "page01_70");
    addPage<page02_106>(classes, "page02_106");
    addPage<page03_136>(classes, "page03_136");
    addPage<page04_164>(classes, "page04_164");
    addPage<page05_185>(classes, "page05_185");
    addPage<page06_201>(classes, "page06_201");
    classes.add<rideauGauchePage01_89>("rideauGauchePage01_89");
    classes.add<oiseauAnim_74>("oiseauAnim_74");
}
