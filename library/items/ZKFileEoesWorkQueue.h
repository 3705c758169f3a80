#pragma once

// Base of the library's two background queues (thumbnails, media information): an
// operation queue that runs one item at a time, and a registry from an item's path
// (its MD5) to the item's pending operation, so that listing a folder again reuses the
// queued work and only hands it the new item object. The registry is read and changed
// only on the queue's private serial queue, so the main thread never waits for it.
// Called on the main thread (adding reads the item's type); lives for the process.

#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFileEoesOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"

#include <map>
#include <memory>
#include <string>

class ZKFileEoesWorkQueue : public std::enable_shared_from_this<ZKFileEoesWorkQueue> {
public:
    virtual ~ZKFileEoesWorkQueue() = default;

    // Items the queue does not take (wrong type, no path) are ignored. An item whose
    // path has an operation that has not started yet hands that operation the new
    // object at normal priority; otherwise a new operation is queued for it.
    void addFile(const std::shared_ptr<ZKFileEoesModel>& file);
    // Finishes the operation (once) and drops it from the registry.
    void didFinishOperation(const std::shared_ptr<ZKFileEoesOperation>& operation);
    // The pending operation of the item's path, if any, moves ahead of (High) or
    // behind (Low) the operations at normal priority.
    void setHighPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file);
    void setDefaultPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file);
    // Cancels every operation (waiting ones end unrun) and empties the registry.
    void cancelAllFiles();
    // stop: nothing new starts; resume: one at a time again.
    void stop();
    void resume();

    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_queue; }
    const std::shared_ptr<tov::DispatchQueue>& stackQueue() const { return m_stackQueue; }

protected:
    ZKFileEoesWorkQueue(const std::string& name, const std::string& stackQueueLabel);
    virtual bool acceptsFile(const ZKFileEoesModel& file) const = 0;
    virtual std::shared_ptr<ZKFileEoesOperation> makeOperation(std::shared_ptr<ZKFileEoesModel> file) = 0;

private:
    static std::string registryKey(const std::string& path);
    void setPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file, tov::OperationQueuePriority priority);

    const std::shared_ptr<tov::OperationQueue> m_queue;
    const std::shared_ptr<tov::DispatchQueue> m_stackQueue;
    // Only on m_stackQueue.
    std::map<std::string, std::shared_ptr<ZKFileEoesOperation>> m_fileDescriptionToOperation;
};
