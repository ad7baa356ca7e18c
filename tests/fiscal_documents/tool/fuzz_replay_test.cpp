// Replays the committed fuzz corpus and the fixtures through the fuzz entry point, and
// truncations of the fixtures at many lengths: every input ends cleanly.
#include "fiscal_documents/FiscalDoc.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Feeds whole and cut-off files to the fuzz entry point and passes when no exception leaves it;
// inputs() loads a folder as raw bytes and feed() hands them over.
std::vector<std::string> inputs(const std::string& folder)
{
    std::vector<std::string> texts;
    const auto dir = std::filesystem::path(korva::test::sourceDir().toStdString()) / "tests/fiscal_documents" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
    }
    return texts;
}

void feed(const std::string& text)
{
    fiscaldoc::fuzzOne(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(FuzzReplay, CorpusAndFixturesEndCleanly)
{
    const auto corpus = inputs("fuzz_corpus");
    // With an empty corpus the loop would pass without feeding anything.
    ASSERT_FALSE(corpus.empty());
    for (const std::string& text : corpus)
        EXPECT_NO_THROW(feed(text));
    for (const std::string& text : inputs("fixtures"))
        EXPECT_NO_THROW(feed(text));
}

TEST(FuzzReplay, TruncatedFixturesEndCleanly)
{
    for (const std::string& text : inputs("fixtures")) {
        // Gives about 97 cuts whatever the size: 9700 bytes make a step of 100 and cuts at 0, 100,
        // up to 9600. The minimum of 1 keeps the loop advancing on texts under 97 bytes.
        const size_t step = std::max<size_t>(1, text.size() / 97);
        for (size_t n = 0; n < text.size(); n += step)
            EXPECT_NO_THROW(feed(text.substr(0, n)));
    }
}

} // namespace
