#pragma once

// Base of the library's per-item background operations (thumbnails, media
// information): the item to fill in, which a later listing may swap for its own
// object of the same path, and the way the operation reports that its work has
// answered. The operation is asynchronous: it keeps its queue's one slot until the
// work behind it has answered, then its queue finishes it and forgets it.
// Made and held by a ZKFileEoesWorkQueue; the item is read and written on the main
// thread, the reference to it from any thread.

#include "library/items/ZKFileEoesModel.h"
#include "platform/foundation/Operation.h"

#include <memory>
#include <mutex>

class ZKFileEoesWorkQueue;

class ZKFileEoesOperation : public tov::Operation {
public:
    std::shared_ptr<ZKFileEoesModel> file() const;
    void setFile(std::shared_ptr<ZKFileEoesModel> file);

    bool isAsynchronous() const override { return true; }
    // On the queue's worker: marks the operation executing and runs its work. A
    // cancelled operation that the queue still starts does its work.
    void start() override;
    // Not executing, finished; only the first call counts.
    void finishOperation() { finish(); }

protected:
    ZKFileEoesOperation(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue);
    // On the queue's worker thread; it must lead to workDidAnswer exactly once (later
    // calls are harmless).
    virtual void runWork() = 0;
    // Any thread: the queue finishes the operation and drops it from its registry.
    void workDidAnswer();

private:
    const std::weak_ptr<ZKFileEoesWorkQueue> m_queue;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::shared_ptr<ZKFileEoesModel> m_file;
};
