#pragma once
// What a Database needs of every dataset opened through it. The dataset classes
// (Dataset.h) derive from it.
namespace platform::db {

class DatasetBase {
public:
    virtual ~DatasetBase() = default;
    virtual bool active() const = 0;
    virtual void close() = 0;
};

} // namespace platform::db
