#include "shell/book.h"

void registerBookClasses(rt::ClassRegistry&) {
    // The book's classes register here as they are built.
}
