#pragma once

#include <memory>

class QWidget;

namespace varnek {

// Places child in host so that it fills it, and hands it to host as a Qt child.
void setSoleChild(QWidget& host, std::unique_ptr<QWidget> child);

}  // namespace varnek
