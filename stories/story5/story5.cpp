#include "stories/story5/story5.h"

#include "pages/page_registry.h"
#include "stories/story5/page01_708.h"
#include "stories/story5/page02_748.h"

void registerStory5(rt::ClassRegistry& classes) {
    classes.add<page01_708>("page01_708");
    classes.add<page02_748>("page02_748");
}
