// A run whose threads cannot be started (the system has none to spare) does the work on the calling
// thread and ends with the results of a run that had them. pthread_create is replaced in this program:
// while `refuse` is set it fails as it does when the system is out of threads.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/FrameBuilding.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::atomic<bool> refuse{false};
std::atomic<int> refused{0};

// More than one core before the first run asks (the count is read once): the threaded paths are
// planned whatever the machine.
const bool kCoresSet = setenv("KELO_THREADS", "4", 1) == 0;

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refuse) {
        ++refused;
        return EAGAIN;
    }
    return next(thread, attr, start, arg);
}

namespace {

// Result files equal but for the last printed digit of a number (the equation order, and with it
// the order of a few sums, may differ between the two runs).
void ExpectSameResults(const std::string& file, const std::string& threaded, const std::string& alone)
{
    const std::vector<std::string> a = kelotest::Words(threaded), b = kelotest::Words(alone);
    ASSERT_EQ(a.size(), b.size()) << file;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod(a[i].c_str(), &endA), y = std::strtod(b[i].c_str(), &endB);
        ASSERT_TRUE(*endA == '\0' && *endB == '\0') << file << ": \"" << a[i] << "\" against \"" << b[i] << "\"";
        EXPECT_LE(std::fabs(x - y), 1e-4 * std::fabs(x) + 1e-12) << file << ": " << a[i] << " against " << b[i];
    }
}

class WithoutThreads : public kelotest::WorkDirTest {};

TEST_F(WithoutThreads, RunEndsWithTheThreadedResults)
{
    ASSERT_TRUE(kCoresSet);
    kelotest::FrameBuilding b;
    b.bays = 3;
    b.storeys = 12;
    b.control = "1\t0\tCM\tTON\t6"; // six natural modes: the skyline path, with its overlaps
    const std::string input = kelotest::FrameBuildingInput(b);
    const char* const ext[] = {".dsp", ".frc", ".eig"};
    std::vector<std::string> threaded;
    for (bool alone : {false, true}) {
        const std::string dir = alone ? "alone" : "threaded";
        std::filesystem::create_directory(dir);
        kelotest::WriteFile(dir + "/model.txt", input);
        platform::ScriptedMessages msgs;
        refused = 0;
        refuse = alone;
        bool ran = false;
        try {
            CAnalysis a(dir + "/model.txt", msgs);
            ran = a.Run();
        } catch (...) {
            refuse = false;
            throw;
        }
        refuse = false;
        ASSERT_TRUE(ran) << dir;
        for (size_t i = 0; i < std::size(ext); ++i) {
            std::string text = kelotest::ReadAll(dir + "/model" + ext[i]);
            // Of the modes, their frequencies: the shapes of the repeated ones (the plan is square) are
            // any basis of their space, and each shape's sign is free.
            if (std::string(ext[i]) == ".eig") text = text.substr(0, text.find("Mode Shape Matrix"));
            ASSERT_FALSE(text.empty()) << dir << ext[i];
            if (!alone) {
                threaded.push_back(text);
            } else {
                ExpectSameResults(std::string("model") + ext[i], threaded[i], text);
            }
        }
        if (alone) {
            EXPECT_GT(refused.load(), 0); // the run did ask for threads
        }
    }
}

} // namespace
