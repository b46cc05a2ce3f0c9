#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tuvo {

struct KeyStructNew {
    std::string PublicKey;
    std::string SecretKey;
};

struct KeyStruct {
    std::string Key;
    std::string Description;
    std::int64_t Created = 0;
};

using KeyList = std::vector<KeyStruct>;

// Each ends the process through ErrorDie when the call fails.
KeyStructNew Key_Create(const std::string& description);
KeyList Key_List();
void Key_Delete(const std::string& key);

}  // namespace tuvo
