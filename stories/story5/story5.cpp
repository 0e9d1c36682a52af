/*
 * Binds each of the story's five page classes to the string of the same name in the registry, by
 * which a symbol in the artwork asks for its class.
 */
#include "stories/story5/story5.h"

#include "pages/page_registry.h"
#include "stories/story5/page01_708.h"
#include "stories/story5/page02_748.h"
#include "stories/story5/page03_777.h"
#include "stories/story5/page04_798.h"
#include "stories/story5/page05_822.h"

void registerStory5(rt::ClassRegistry& classes) {
    addPage<page01_708>(classes, "page01_708");
    addPage<page02_748>(classes, "page02_748");
    addPage<page03_777>(classes, "page03_777");
    addPage<page04_798>(classes, "page04_798");
    addPage<page05_822>(classes, "page05_822");
}
