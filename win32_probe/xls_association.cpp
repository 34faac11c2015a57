// The .xls association in HKLM\Software\Classes: saved, redirected, restored.
#include "win32_probe/xls_association.h"

#include <windows.h>

namespace {

const char XLS_KEY[] = "Software\\Classes\\.xls";

std::string class_key(const std::string& class_name) {
    return "Software\\Classes\\" + class_name;
}

bool set_default(const std::string& key, const std::string& value) {
    // The size counts the terminating null; RegSetKeyValueA creates a missing key path first.
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

XlsAssociation save_xls_association() {
    XlsAssociation saved;
    HKEY key;
    // Whether the .xls key exists at all is recorded apart from its default value, so restoring
    // can tell an empty key from a missing one.
    saved.key_existed = RegOpenKeyExA(HKEY_LOCAL_MACHINE, XLS_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (saved.key_existed) RegCloseKey(key);
    char value[1024] = {};
    // One byte is held back so the value stays terminated.
    DWORD size = sizeof(value) - 1;
    saved.had_default = RegGetValueA(HKEY_LOCAL_MACHINE, XLS_KEY, nullptr, RRF_RT_REG_SZ, nullptr, value,
                                     &size) == ERROR_SUCCESS;
    if (saved.had_default) saved.previous_default = value;
    return saved;
}

bool register_open_verb(const std::string& class_name, const std::string& command,
                        const std::string& dde_application) {
    const std::string verb = class_key(class_name) + "\\shell\\open";
    if (!set_default(verb + "\\command", command)) return false;
    if (dde_application.empty()) return true;
    // The ddeexec values are set only after the command succeeded, and the chain stops at the
    // first one that fails.
    return set_default(verb + "\\ddeexec", "[open(\"%1\")]") &&
           set_default(verb + "\\ddeexec\\application", dde_application) &&
           set_default(verb + "\\ddeexec\\topic", "System");
}

bool point_xls_at(const std::string& class_name) {
    return set_default(XLS_KEY, class_name);
}

void restore_xls_association(const XlsAssociation& saved, const std::string& class_name) {
    // The class key goes with all its subkeys; then .xls gets its old default back, loses a
    // default it never had, or is removed if it did not exist before.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, class_key(class_name).c_str());
    if (saved.had_default) {
        set_default(XLS_KEY, saved.previous_default);
    } else if (saved.key_existed) {
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, XLS_KEY, nullptr);
    } else {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, XLS_KEY);
    }
}
