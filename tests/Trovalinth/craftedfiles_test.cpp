#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "allocations.h"
#include "plistcrafted.h"

#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace trovalinth;

namespace {

std::vector<std::string> craftedFiles() {
    std::vector<std::string> files = {
        plistcrafted::deepXMLBehindProcessingInstruction(),
        plistcrafted::deepBinaryChainBeforeBadReference(),
        plistcrafted::referenceBomb(),
        plistcrafted::selfReferringArray(),
        plistcrafted::mutuallyReferringContainers(),
        plistcrafted::unpairedSurrogate(),
    };
    for (std::string& xml : plistcrafted::malformedXML())
        files.push_back(std::move(xml));
    return files;
}

} // namespace

// Every file is refused by the record decoder and by the loader, which prints its one line.
TEST(CraftedFiles, AreRefusedCleanlyByTheDecodersAndTheLoader) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("crafted " + platform::UUID().uuidString())).string();
    std::filesystem::create_directories(folder);
    const auto files = craftedFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        auto level = decodeRecord<SceneConfig>(files[i]);
        ASSERT_FALSE(level);
        EXPECT_NE(level.error().find("not a valid property list"), std::string::npos) << level.error();
        EXPECT_FALSE(decodeRecord<std::vector<GenericObject>>(files[i]));

        const std::string path = folder + "/crafted" + std::to_string(i) + ".plist";
        ASSERT_TRUE(platform::files::atomicWrite(path, files[i]));
        platform::CapturedOutput out;
        const auto loaded = loadConfiguration(fileURLText(path), configType::level);
        EXPECT_TRUE(std::holds_alternative<EmptyConfiguration>(loaded));
        ASSERT_EQ(out.lines().size(), 1u);
        EXPECT_EQ(out.lines()[0].rfind("Configuration error (", 0), 0u) << out.lines()[0];
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST(CraftedFiles, ANULKeyIsJustAnotherKey) {
    // The record has no field of that name: the key is ignored like any other unknown one.
    auto level = decodeRecord<SceneConfig>(plistcrafted::nulKey());
    ASSERT_TRUE(level) << level.error();
    EXPECT_FALSE(level->levels);
    EXPECT_FALSE(level->schema);
}

// An object list of one-byte references to one empty dictionary would decode into a whole record per
// reference: the decoder refuses it before building them, and the loader reports it.
TEST(CraftedFiles, ARecordReferredToFromEveryPlaceIsRefusedInBoundedMemory) {
    const std::string file = plistcrafted::sharedEmptyDictionaries(20000);
    std::string error;
    const auto used = allocations::during([&] {
        auto objects = decodeRecord<std::vector<GenericObject>>(file);
        if (!objects) error = objects.error();
    });
    EXPECT_EQ(error, "the document decodes to more than its size allows");
    if (used) {
        EXPECT_LT(*used, 64 * file.size()); // a record per reference would take 20000 x 1.4 KB
    }

    const std::string path =
        (std::filesystem::temp_directory_path() / ("shared " + platform::UUID().uuidString() + ".plist"))
            .string();
    ASSERT_TRUE(platform::files::atomicWrite(path, file));
    platform::CapturedOutput out;
    const auto loaded = loadConfiguration(fileURLText(path), configType::objects);
    EXPECT_TRUE(std::holds_alternative<EmptyConfiguration>(loaded));
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_NE(out.lines()[0].find("the document decodes to more than its size allows"), std::string::npos)
        << out.lines()[0];
    std::filesystem::remove(path);
}
