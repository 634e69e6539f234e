// Fuzz target: settings file images taken through the reader, every lookup and walk, a change and
// a save and reload. Checked: the entries stay sorted and bounded, the walks cover every entry
// once, and a saved file whose lines the layout can carry reads back the same.
#include "app/base/cSettingFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using fuzzsupport::check;

bool bounded(const char* field)
{
    return std::memchr(field, '\0', settingKeyData::kFIELD_SIZE) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cSettingFile file;
    file.loadFromMemory(reinterpret_cast<const char*>(data), size);

    size_t walked = 0;
    int32_t sections = 0;
    for (SETTING_ENTRY* walker = file.openFirstCategory(); walker;
         walker = file.openNextCategory(walker)) {
        ++sections;
        check(walker->count == walker->end - walker->first && walker->count > 0);
        for (; walker->current != walker->end; ++walker->current)
            check(std::strcmp(walker->current->section, walker->first->section) == 0);
        walked += size_t(walker->count);
    }
    check(walked == file.entries.size() && sections == file.sectionCount);

    for (size_t i = 0; i < file.entries.size(); ++i) {
        const settingKeyData& entry = file.entries[i];
        check(bounded(entry.section) && bounded(entry.key) && bounded(entry.value));
        if (i > 0) {
            const settingKeyData& before = file.entries[i - 1];
            const int order = std::strcmp(before.section, entry.section);
            check(order < 0 || (order == 0 && std::strcmp(before.key, entry.key) <= 0));
        }
        const settingKeyData* found = file.findKey(entry.section, entry.key);
        check(found && found <= &entry && std::strcmp(found->key, entry.key) == 0);
        check(file.searchCategory(entry.section));
        SETTING_ENTRY* list = file.openList(entry.section);
        check(list && list->first <= &entry && &entry < list->end);
        delete list;
        int32_t number = 0;
        file.getIntValue(entry.section, entry.key, INT32_MIN, INT32_MAX, &number);
    }

    file.setValue(nullptr, nullptr, "fuzz");
    check(file.getValue("Default", "Unknown") != nullptr);

    char path[] = "/tmp/setting_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    close(fd);
    check(file.save(path));
    cSettingFile again;
    check(again.load(path));
    unlink(path);
    // The layout carries every entry whose line reads back as itself: a value without line ends
    // that neither is empty nor starts with white space, a key that starts no comment or header,
    // and a line within the line limit.
    bool carried = true;
    for (const settingKeyData& entry : file.entries) {
        const char* value = entry.value;
        carried = carried && value[0] != '\0' && value[0] != ' ' && value[0] != '\t'
                  && std::strpbrk(value, "\r\n") == nullptr && entry.key[0] != '['
                  && std::strncmp(entry.key, ";;", 2) != 0
                  && std::strlen(entry.key) + std::strlen(value) + 4
                         <= size_t(cSettingFile::kLINE_CHARACTERS);
    }
    if (carried) {
        check(again.entries.size() == file.entries.size());
        for (size_t i = 0; i < file.entries.size(); ++i)
            check(std::strcmp(again.entries[i].section, file.entries[i].section) == 0
                  && std::strcmp(again.entries[i].key, file.entries[i].key) == 0
                  && std::strcmp(again.entries[i].value, file.entries[i].value) == 0);
    }
    return 0;
}
