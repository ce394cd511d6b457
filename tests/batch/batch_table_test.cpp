// The array interface's list of routines (batch/routines.h) against what is
// written out by hand: <vrqwuerf/batch.h> declares exactly the listed
// routines' array forms (the entries' definitions conflict with a
// declaration of other parameters, so the signatures are tied at compile
// time), and the identity and stack tests' list (batch_cases.h) covers every
// listed routine.
#include "batch/routines.h"
#include "batch_cases.h"
#include <vrqwuerf/batch.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

#define VRQ_TEST_NAME(key, routine, ...) #routine,
const char *const kListed[] = {VRQ_BATCH_ROUTINES(VRQ_TEST_NAME)};
#undef VRQ_TEST_NAME
#define VRQ_TEST_LOC_SCALE_NAME(routine) #routine "_batch",
const char *const kLocScale[] = {VRQ_BATCH_LOC_SCALE_ROUTINES(VRQ_TEST_LOC_SCALE_NAME)};
#undef VRQ_TEST_LOC_SCALE_NAME

// Every identifier of the header text followed by "(" whose name ends in
// "_batch": the array forms it declares.
std::set<std::string> declared_array_forms(const std::string &text)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size();) {
        if (!(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
            ++j;
        const std::string word = text.substr(i, j - i);
        if (j < text.size() && text[j] == '(' && word.size() > 6 && word.compare(word.size() - 6, 6, "_batch") == 0)
            names.insert(word);
        i = j;
    }
    return names;
}

TEST(BatchTable, HeaderDeclaresExactlyTheListedRoutines)
{
    std::ifstream in(VRQ_SOURCE_DIR "/include/vrqwuerf/batch.h");
    ASSERT_TRUE(in) << "cannot read batch.h";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> listed;
    for (const char *name : kListed)
        listed.insert(std::string(name) + "_batch");
    for (const char *name : kLocScale)
        listed.insert(name);
    EXPECT_EQ(declared_array_forms(text), listed);
}

TEST(BatchTable, ArrayTestsCoverEveryListedRoutine)
{
    std::set<std::string> tested;
    for (const auto &r : vrqbatchtest::kRoutines)
        tested.insert(r.name);
    for (const char *name : kListed)
        EXPECT_EQ(tested.count(name), 1u) << name << " is listed in batch/routines.h but not in batch_cases.h";
    EXPECT_EQ(tested.size(), std::size(kListed));
}

// The run-time records (vrq_batch_routines) name every declared array form
// once, with a unique key and the entry of their shape.
TEST(BatchTable, RecordsNameEveryDeclaredRoutine)
{
    std::ifstream in(VRQ_SOURCE_DIR "/include/vrqwuerf/batch.h");
    ASSERT_TRUE(in) << "cannot read batch.h";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    const VrqBatchRoutine *records = vrq_batch_routines(&count);
    std::set<std::string> routines, keys;
    for (std::size_t i = 0; i < count; ++i) {
        const VrqBatchRoutine &r = records[i];
        routines.insert(std::string(r.routine) + "_batch");
        EXPECT_TRUE(keys.insert(r.key).second) << "key " << r.key << " twice";
        EXPECT_NE(reinterpret_cast<const void *>(r.call.unary), nullptr) << r.routine;
        if (std::string(r.key) == "erfc") {
            EXPECT_EQ(r.shape, VRQ_BATCH_UNARY);
            EXPECT_EQ(r.call.unary, &nd_erfc_batch);
        }
        if (std::string(r.key) == "log_tails") {
            EXPECT_EQ(r.shape, VRQ_BATCH_TAILS);
            EXPECT_EQ(r.call.tails, &nd_log_tails_batch);
        }
    }
    std::set<std::string> declared = declared_array_forms(text);
    for (const char *name : kLocScale) /* hand-written entries, outside the records */
        declared.erase(name);
    EXPECT_EQ(routines, declared);
}

} // namespace
