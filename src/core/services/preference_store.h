#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace ondrel {

// The store cannot be opened, read or written. The message says why, for a person.
class StorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Another process (a running Ondrel) holds the store.
class StoreLockedError : public StorageError
{
public:
    using StorageError::StorageError;
};

// A key-value store of texts. Implementations may block; StorageService calls them from its writer
// thread only.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // Durable when it returns; throws StorageError when the write was refused.
    virtual void set(const std::string& key, const std::string& value) = 0;
    // The store could only be opened for reading: every set() is refused.
    virtual bool isReadOnly() const { return false; }
};

} // namespace ondrel
