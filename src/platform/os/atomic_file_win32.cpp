#include <algorithm>
#include <vector>

#include "platform/core/wide_text_win32.hpp"
#include "platform/os/atomic_file.hpp"

namespace tuvo {
namespace {

constexpr int kNameAttempts = 100;
// What mode 0600 gives the owner: reading and writing; deleting too, so that the owner can
// replace the file again later.
constexpr DWORD kOwnerAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;

// The error of the call that just failed (never "success", which some calls leave behind).
DWORD LastError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

std::string Failure(const std::string& path, DWORD error) {
    return path + ": " + SystemMessage(error);
}

// Security attributes whose access list lets only the user the process runs as at the file:
// Windows' form of mode 0600. The list is protected, so nothing is inherited from the directory.
class OwnerOnlyAccess {
  public:
    // False, with the reason in GetLastError, when the user or the list cannot be had.
    bool Build() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        const bool known = GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        CloseHandle(token);
        if (!known) return false;
        const PSID owner = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        const DWORD listSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(owner);
        list_.resize((listSize + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* list = reinterpret_cast<ACL*>(list_.data());
        return InitializeAcl(list, listSize, ACL_REVISION) &&
               AddAccessAllowedAce(list, ACL_REVISION, kOwnerAccess, owner) &&
               InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
               SetSecurityDescriptorDacl(&descriptor_, TRUE, list, FALSE) &&
               SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }

    SECURITY_ATTRIBUTES* Attributes() {
        attributes_ = {sizeof attributes_, &descriptor_, FALSE};
        return &attributes_;
    }

  private:
    std::vector<unsigned char> user_;  // a TOKEN_USER
    std::vector<DWORD> list_;          // the ACL, DWORD-aligned as Windows wants it
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// Creates the temporary file; a file or link already at a candidate name is never opened.
HANDLE CreateTemporary(const std::string& path, const TemporaryNameSource& temporaryName,
                       SECURITY_ATTRIBUTES* access, std::wstring& created) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        created = WideFromUtf8(temporaryName(path));
        const HANDLE file =
            CreateFileW(created.c_str(), GENERIC_WRITE, 0, access, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

// Windows refuses to replace a read-only file; Wine replaces it all the same. Asking first gives
// the refusal on both.
bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view content,
                                const TemporaryNameSource& temporaryName) {
    const std::wstring target = WideFromUtf8(path);
    if (IsReadOnly(target)) return Failure(path, ERROR_ACCESS_DENIED);
    OwnerOnlyAccess access;
    if (!access.Build()) return Failure(path, LastError());
    std::wstring temporary;
    const HANDLE file = CreateTemporary(path, temporaryName, access.Attributes(), temporary);
    if (file == INVALID_HANDLE_VALUE) return Failure(path, LastError());
    // The first failing step decides the message; the later ones are skipped.
    DWORD error = ERROR_SUCCESS;
    const auto step = [&error](bool succeeded) {
        if (!succeeded && error == ERROR_SUCCESS) error = LastError();
        return error == ERROR_SUCCESS;
    };
    step(WriteAll(file, content)) && step(FlushFileBuffers(file));
    step(CloseHandle(file)) &&
        step(MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    if (error == ERROR_SUCCESS) return "";
    DeleteFileW(temporary.c_str());
    return Failure(path, error);
}

}  // namespace tuvo
