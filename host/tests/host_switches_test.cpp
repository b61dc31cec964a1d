/*
 * Checks how the host reads its command line and environment, and which renderer and GPU it
 * decides on from them. The first tests cover the reading helpers one at a time; the last two run
 * tables of cases through decideRendererRequest and decideGpuPreference, which build on the same
 * rules. Arguments and variables are made up in each test, so the environment of the machine
 * running them plays no part. The tables also fix precedence: which source wins, and what an
 * unknown, empty or over-long value does.
 */
#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <utility>
#include <vector>

#include "host_project.h"
#include "host_switches.h"

namespace varnek {
namespace {

using Env = std::vector<std::pair<const char*, QString>>;

// Starts from an empty environment rather than the system's, so a variable set on the developer's
// machine cannot change a result.
QProcessEnvironment environmentOf(const Env& variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) {
        environment.insert(QString::fromLatin1(name), value);
    }
    return environment;
}

// Decodes as UTF-8, so the Chinese argument compares equal to what the host reads from argv.
QStringList argumentsOf(std::initializer_list<const char*> arguments) {
    QStringList list;
    for (const char* argument : arguments) {
        list.append(QString::fromUtf8(argument));
    }
    return list;
}

TEST(HostSwitches, CommandLineDropsOnlyTheProgramPath) {
    // The third entry is not valid UTF-8. It is expected as an empty string in its place, not
    // dropped, so the arguments after it keep their positions: six entries give five arguments.
    // The array has no closing null, so the count passed has to match it.
    const char* argv[] = {"/opt/varnek/varnek", "--gpu=low", "\xff\xfe", "防灾", "", "--stats"};
    EXPECT_EQ(host_switches::getCommandLineArguments(6, argv),
              argumentsOf({"--gpu=low", "", "防灾", "", "--stats"}));
    // With a count of 1 there is just the program path, which leaves nothing.
    EXPECT_TRUE(host_switches::getCommandLineArguments(1, argv).isEmpty());

    // Switches meant for the host still reach the module, unchanged and in order.
    const QStringList arguments = argumentsOf({"--renderer=skia", "--gpu=none", "--waveform"});
    // --renderer and --gpu are read by the host itself, yet they have to stay in the list that the
    // module gets.
    EXPECT_EQ(HostProject::fromCommandLine(arguments, {}).arguments, arguments);
}

// Of the six arguments, --gpux=1 has no equals sign right after the name, --GPU=2 differs in case
// and the bare --gpu has no value. The fourth, --gpu=low, is the first real match, so the later
// none is not looked at.
TEST(HostSwitches, SwitchValueComesFromTheFirstExactPrefix) {
    const QStringList arguments =
        argumentsOf({"--gpux=1", "--GPU=2", "--gpu", "--gpu=low", "--gpu=none", "--renderer="});
    EXPECT_EQ(host_switches::getSwitchValue(arguments, QStringLiteral("--gpu")),
              QStringLiteral("low"));
    // Qt compares a null and an empty string as equal, so this check and the next hold for either
    // and do not tell an empty value from an absent switch.
    EXPECT_EQ(host_switches::getSwitchValue(arguments, QStringLiteral("--renderer")), QString());
    EXPECT_EQ(host_switches::getSwitchValue(arguments, QStringLiteral("--absent")), QString());
}

// The two long values sit on both sides of the limit: 63 characters come back whole, 64 come back
// as nothing rather than cut to 63.
TEST(HostSwitches, EnvironmentValuesAreReadUpTo63Characters) {
    const QProcessEnvironment environment = environmentOf({{"A63", QString(63, QLatin1Char('a'))},
                                                           {"A64", QString(64, QLatin1Char('a'))},
                                                           {"EMPTY", QString()}});
    EXPECT_EQ(host_switches::readEnv(environment, QStringLiteral("A63")).size(), 63);
    EXPECT_EQ(host_switches::readEnv(environment, QStringLiteral("A64")), QString());
    EXPECT_EQ(host_switches::readEnv(environment, QStringLiteral("EMPTY")), QString());
    EXPECT_EQ(host_switches::readEnv(environment, QStringLiteral("UNSET")), QString());
}

TEST(HostSwitches, TruthyEnvironmentWords) {
    // The accepted words match in any mix of case, but the value must be the whole word: 01 and a
    // leading blank before on are both refused, and 2 is not true although it is a number other
    // than zero.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},    {"true", true},     {"TRUE", true}, {"Yes", true},
        {"oN", true},   {"0", false},       {"2", false},   {"01", false},
        {"off", false}, {"enabled", false}, {" on", false}, {"", false},
    };
    for (const auto& [value, truthy] : cases) {
        SCOPED_TRACE(value);
        const auto environment = environmentOf({{"FLAG", QString::fromUtf8(value)}});
        EXPECT_EQ(host_switches::isEnvTruthy(environment, QStringLiteral("FLAG")), truthy);
    }
}

// One row of the renderer table: the arguments and variables that go in, and the request that must
// come out.
struct RendererCase {
    const char* name;
    QStringList arguments;
    Env environment;
    RendererRequest expected;
};

// The switch and the variable differ on purpose. --renderer=SKIA is refused while
// VARNEK_RENDERER=SKIA is accepted, so case counts on the command line but not in the environment.
// --no-opengl has to be the exact argument, without a value.
TEST(HostSwitches, RendererRequest) {
    // Four letters and 60 blanks make 64 characters, one more than the reader accepts, so the
    // variable counts as unset.
    const QString longSkia = QStringLiteral("skia") + QString(60, QLatin1Char(' '));
    const RendererCase cases[] = {
        {"nothing asked", {}, {}, RendererRequest::Default},
        {"switch", argumentsOf({"--renderer=skia"}), {}, RendererRequest::Fallback},
        {"switch in capitals", argumentsOf({"--renderer=SKIA"}), {}, RendererRequest::Default},
        {"switch with a longer word",
         argumentsOf({"--renderer=skia2"}),
         {},
         RendererRequest::Default},
        {"empty switch", argumentsOf({"--renderer="}), {}, RendererRequest::Default},
        {"first switch counts",
         argumentsOf({"--renderer=gl", "--renderer=skia"}),
         {},
         RendererRequest::Default},
        {"variable in capitals",
         {},
         {{"VARNEK_RENDERER", QStringLiteral("SKIA")}},
         RendererRequest::Fallback},
        {"variable with a blank",
         {},
         {{"VARNEK_RENDERER", QStringLiteral(" skia")}},
         RendererRequest::Default},
        {"variable too long", {}, {{"VARNEK_RENDERER", longSkia}}, RendererRequest::Default},
        {"disable switch", argumentsOf({"--stats", "--no-opengl"}), {}, RendererRequest::Fallback},
        {"disable switch with a value",
         argumentsOf({"--no-opengl=1"}),
         {},
         RendererRequest::Default},
        {"disable switch in capitals", argumentsOf({"--NO-OPENGL"}), {}, RendererRequest::Default},
        {"disable variable on",
         {},
         {{"VARNEK_DISABLE_OPENGL", QStringLiteral("On")}},
         RendererRequest::Fallback},
        {"disable variable TRUE",
         {},
         {{"VARNEK_DISABLE_OPENGL", QStringLiteral("TRUE")}},
         RendererRequest::Fallback},
        {"disable variable 1",
         {},
         {{"VARNEK_DISABLE_OPENGL", QStringLiteral("1")}},
         RendererRequest::Fallback},
        {"disable variable 2",
         {},
         {{"VARNEK_DISABLE_OPENGL", QStringLiteral("2")}},
         RendererRequest::Default},
        {"disable variable other word",
         {},
         {{"VARNEK_DISABLE_OPENGL", QStringLiteral("please")}},
         RendererRequest::Default},
    };
    for (const RendererCase& c : cases) {
        // Names the failing row, as the expectation below is the same line for the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideRendererRequest(c.arguments, environmentOf(c.environment)), c.expected);
    }
}

// One row of the GPU table, built like RendererCase.
struct GpuCase {
    const char* name;
    QStringList arguments;
    Env environment;
    GpuPreference expected;
};

// HighPerformance is the answer when nothing is asked and also when a word is not known. Unlike
// the renderer switch, --gpu ignores case. The variable goes before the switch even when its word
// is unknown: 63 times x can still be read, so it hides --gpu=low and gives HighPerformance. With
// 64 it counts as unset, and the switch's LowPower comes through.
TEST(HostSwitches, GpuPreference) {
    const GpuCase cases[] = {
        {"nothing asked", {}, {}, GpuPreference::HighPerformance},
        {"integrated with a capital",
         argumentsOf({"--gpu=Integrated"}),
         {},
         GpuPreference::LowPower},
        {"low", argumentsOf({"--gpu=low"}), {}, GpuPreference::LowPower},
        {"lowpower", argumentsOf({"--gpu=LOWPOWER"}), {}, GpuPreference::LowPower},
        {"none", argumentsOf({"--gpu=none"}), {}, GpuPreference::NoPreference},
        {"auto", argumentsOf({"--gpu=auto"}), {}, GpuPreference::NoPreference},
        {"default", argumentsOf({"--gpu=default"}), {}, GpuPreference::NoPreference},
        {"unknown word", argumentsOf({"--gpu=discrete"}), {}, GpuPreference::HighPerformance},
        {"empty value", argumentsOf({"--gpu="}), {}, GpuPreference::HighPerformance},
        {"switch without a value", argumentsOf({"--gpu"}), {}, GpuPreference::HighPerformance},
        {"first switch counts",
         argumentsOf({"--gpu=low", "--gpu=none"}),
         {},
         GpuPreference::LowPower},
        {"variable wins",
         argumentsOf({"--gpu=low"}),
         {{"VARNEK_GPU", QStringLiteral("auto")}},
         GpuPreference::NoPreference},
        {"variable in capitals",
         {},
         {{"VARNEK_GPU", QStringLiteral("LOW")}},
         GpuPreference::LowPower},
        {"unknown variable word still wins",
         argumentsOf({"--gpu=low"}),
         {{"VARNEK_GPU", QString(63, QLatin1Char('x'))}},
         GpuPreference::HighPerformance},
        {"over-long variable counts as unset",
         argumentsOf({"--gpu=low"}),
         {{"VARNEK_GPU", QString(64, QLatin1Char('x'))}},
         GpuPreference::LowPower},
        {"empty variable counts as unset",
         argumentsOf({"--gpu=none"}),
         {{"VARNEK_GPU", QString()}},
         GpuPreference::NoPreference},
    };
    for (const GpuCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decideGpuPreference(c.arguments, environmentOf(c.environment)), c.expected);
    }
}

}  // namespace
}  // namespace varnek
