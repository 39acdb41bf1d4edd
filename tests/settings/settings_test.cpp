// The settings records: defaults and the release of long lists.
#include <gtest/gtest.h>

#include "core/settings.h"

// A list of a million labels must be released without one stack frame per record.
TEST(SettingsLists, LongListReleasesWithoutDeepRecursion) {
    std::unique_ptr<user_label> head;
    for (int i = 0; i < 1000000; i++) {
        auto l = std::make_unique<user_label>();
        l->tag = i + 1;
        l->next = std::move(head);
        head = std::move(l);
    }
    head.reset();
    EXPECT_EQ(head, nullptr);
}
