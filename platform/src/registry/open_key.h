// What an HKEY stands for: a key of one machine store with the access rights
// it was opened with, plus the listing that index-based enumeration reads
// from (kept while the database does not change, so that enumerating a key
// is linear, not quadratic). Opened keys are entries of the process's handle
// table; the predefined root handles map to per-process OpenKeys bound anew
// to the current store on every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "handles/handle_table.h"
#include "registry/registry_db.h"
#include <winreg.h>

namespace kvwin::registry {

// One listing of a key's subkeys or values, read once per snapshot.
template <typename Record> struct Listing {
    bool listed = false;
    std::vector<Record> items;

    void Clear() {
        listed = false;
        items.clear();
    }
};

struct OpenKey : handles::HandleObject {
    std::string dir;   // the store folder
    int64_t id = 0;    // key id in that store (0 for the classes root)
    REGSAM access = 0; // rights granted at open
    bool predefined = false;
    bool classesRoot = false; // HKEY_CLASSES_ROOT: HKLM\SOFTWARE\Classes

    // Enumeration snapshot, valid while `listedDb` shows `listedGeneration`.
    std::shared_ptr<RegistryDb> listedDb;
    std::pair<int64_t, int64_t> listedGeneration{-1, -1};
    Listing<SubkeyRecord> subkeys;
    Listing<ValueRecord> values;

    void DropListing() {
        listedDb.reset();
        subkeys.Clear();
        values.Clear();
    }
};

// The OpenKey of a handle; nullptr when the handle is no open registry key.
// For a predefined root it is bound to the current machine store.
std::shared_ptr<OpenKey> FindOpenKey(HKEY handle);
HKEY AddOpenKey(std::shared_ptr<OpenKey> key);
// ERROR_SUCCESS (a predefined root stays open) or ERROR_INVALID_HANDLE.
DWORD CloseOpenKey(HKEY handle);

} // namespace kvwin::registry
