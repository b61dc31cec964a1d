/*
 * Takes over the child and passes it to setSoleChild() as its content.
 */
#include "ui/cloud_gate.h"

#include "ui/sole_child.h"

namespace varnek {

CloudGate::CloudGate(std::unique_ptr<QWidget> child, QWidget* parent) : QWidget(parent) {
    setSoleChild(*this, std::move(child));
}

}  // namespace varnek
