// The book's program: its behaviour classes on the runtime, played by a host.
#include <string>
#include <vector>

#include "hosts/app.h"
#include "promotion/store_promotion.h"
#include "shell/book.h"

int main(int argc, char** argv) {
    host::AppConfig config;
    config.registerClasses = registerBookClasses;
    config.attach = attachBook;
    config.detach = detachBook;
    config.attachWeb = StorePromotion::attach;
    config.defaultAssets = FUMBO_ASSET_DIR;
    config.demoScript = std::string(FUMBO_ASSET_DIR) + "/demo/demo.scn";
    config.defaultPacks = FUMBO_PACK_DIR;
    return host::runApp(std::vector<std::string>(argv + 1, argv + argc), config);
}
