#include "main/app_main.h"

namespace varnek {

// The start-up sequence (data folder, settings, language, native core, the gated root view)
// takes this place; until then the module answers an empty root view.
QCoro::Task<std::unique_ptr<QWidget>> appMain(QStringList arguments) {
    Q_UNUSED(arguments)
    co_return std::make_unique<QWidget>();
}

}  // namespace varnek
