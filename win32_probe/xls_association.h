// Saves the .xls association (HKLM\Software\Classes), points it at a class of
// the caller's, and puts it back.
#pragma once
#include <string>

// What .xls was before it was changed.
struct XlsAssociation {
    bool key_existed = false;
    bool had_default = false;
    std::string previous_default;
};

XlsAssociation save_xls_association();

// Gives class_name an open verb that runs command. With a DDE application,
// the verb also names the conversation (that application, topic "System",
// the command [open("%1")]) that a running spreadsheet answers; the shell then
// runs command only when nothing answers.
bool register_open_verb(const std::string& class_name, const std::string& command,
                        const std::string& dde_application = "");

// Makes .xls name class_name, registered or not.
bool point_xls_at(const std::string& class_name);

// Removes class_name's key and puts .xls back as saved.
void restore_xls_association(const XlsAssociation& saved, const std::string& class_name);
