#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Reading the host's command line and environment the way its switches are defined.
namespace varnek::host_switches {

// Every argument after the program path, in order. An argument that is not valid UTF-8 stays
// in the list as an empty text rather than being dropped.
QStringList getCommandLineArguments(int argc, const char* const* argv);

// What follows "<name>=" in the first argument that begins with it, compared exactly; empty
// when no argument does.
QString getSwitchValue(const QStringList& arguments, const QString& name);

// The variable's value when it has 1 to 63 characters; empty when it is unset, empty or longer.
QString readEnv(const QProcessEnvironment& environment, const QString& name);

// True when readEnv's value is "1", "true", "yes" or "on" in any letter case.
bool isEnvTruthy(const QProcessEnvironment& environment, const QString& name);

}  // namespace varnek::host_switches
