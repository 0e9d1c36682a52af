/*
 * Enters the classes of story 3 in the registry it is handed: the five pages go through addPage,
 * the clips with code straight through classes.add. Each string repeats the name of the class
 * registered with it, so renaming a class means changing both.
 */
#include "stories/story3/story3.h"

#include "pages/page_registry.h"
#include "stories/story3/basculeAnim_485.h"
#include "stories/story3/bascule_484.h"
#include "stories/story3/ecureuilPage02Anim_471.h"
#include "stories/story3/ecureuilPage04_513.h"
#include "stories/story3/fumboPage02Anim_465.h"
#include "stories/story3/fumboPage04_511.h"
#include "stories/story3/lapinPage02Anim_468.h"
#include "stories/story3/lapinPage04_515.h"
#include "stories/story3/page01_424.h"
#include "stories/story3/page02_452.h"
#include "stories/story3/page03_482.h"
#include "stories/story3/page04_509.h"
#include "stories/story3/page05_536.h"

void registerStory3(rt::ClassRegistry& classes) {
    addPage<page01_424>(classes, "page01_424");
    addPage<page02_452>(classes, "page02_452");
    addPage<page03_482>(classes, "page03_482");
    classes.add<bascule_484>("bascule_484");
    classes.add<basculeAnim_485>("basculeAnim_485");
    classes.add<lapinPage02Anim_468>("lapinPage02Anim_468");
    classes.add<ecureuilPage02Anim_471>("ecureuilPage02Anim_471");
    classes.add<fumboPage02Anim_465>("fumboPage02Anim_465");
    addPage<page04_509>(classes, "page04_509");
    // The rabbit, the squirrel and Fumbo on their swings are registered one by one although they
    // share SwingClip, since each has its own row of frames.
    classes.add<lapinPage04_515>("lapinPage04_515");
    classes.add<ecureuilPage04_513>("ecureuilPage04_513");
    classes.add<fumboPage04_511>("fumboPage04_511");
    addPage<page05_536>(classes, "page05_536");
}
