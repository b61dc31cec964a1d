/*
 * Decodes the arguments into a list that getSwitchValue searches by prefix. Environment lookups go
 * through readEnv, so its length limit also makes isEnvTruthy false for an overlong value.
 */
#include "host_switches.h"

#include <QStringDecoder>

namespace varnek::host_switches {
namespace {

constexpr qsizetype kMaxEnvLength = 63;

QString decodeArgument(const char* argument) {
    // Stateless makes a sequence cut short at the end an error instead of being held back for more
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(argument));
    return decoder.hasError() ? QString() : text;
}

}  // namespace

QStringList getCommandLineArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(decodeArgument(argv[i]));
    }
    return arguments;
}

QString getSwitchValue(const QStringList& arguments, const QString& name) {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) {
            // For "--gpu" the prefix is the 6 characters "--gpu=", so "--gpu=low" gives "low";
            // "--gpu" and "low" as two arguments match nothing.
            return argument.mid(prefix.size());
        }
    }
    return {};
}

QString readEnv(const QProcessEnvironment& environment, const QString& name) {
    const QString value = environment.value(name);
    return value.size() <= kMaxEnvLength ? value : QString();
}

bool isEnvTruthy(const QProcessEnvironment& environment, const QString& name) {
    static const QStringList kTruthy{QStringLiteral("1"), QStringLiteral("true"),
                                     QStringLiteral("yes"), QStringLiteral("on")};
    return kTruthy.contains(readEnv(environment, name).toLower());
}

}  // namespace varnek::host_switches
