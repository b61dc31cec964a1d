#pragma once

#include <QByteArrayView>

namespace varnek {

// OpenSSL takes bytes as unsigned char, in places through a non-const pointer
// although it only reads through it.
inline unsigned char* opensslBytes(QByteArrayView view) {
    return reinterpret_cast<unsigned char*>(const_cast<char*>(view.data()));
}

}  // namespace varnek
