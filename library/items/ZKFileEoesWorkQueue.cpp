/*
 * Every access to the registry is posted to one serial queue, so calls for the same path take
 * effect in the order they were posted, and each posted block keeps this object alive until it has
 * run. addFile registers an operation and hands it to the operation queue. When its work answers,
 * the operation calls didFinishOperation, which ends it and posts the removal of its entry.
 */
#include "library/items/ZKFileEoesWorkQueue.h"

#include "frame/base/ZKStringFormat.h"

ZKFileEoesWorkQueue::ZKFileEoesWorkQueue(const std::string& name, const std::string& stackQueueLabel)
    : m_queue(tov::OperationQueue::create(name))
    , m_stackQueue(tov::DispatchQueue::createSerial(stackQueueLabel))
{
    m_queue->setMaxConcurrentOperationCount(1);
}

std::string ZKFileEoesWorkQueue::registryKey(const std::string& path)
{
    return ZKStringFormat::md5ForString(path);
}

void ZKFileEoesWorkQueue::addFile(const std::shared_ptr<ZKFileEoesModel>& file)
{
    if (!file || file->filePath.empty() || !acceptsFile(*file))
        return;
    auto key = registryKey(file->filePath);
    auto self = shared_from_this();
    m_stackQueue->async([self, key, file] {
        // A new path gets a null entry here. The reference stays valid until it is filled in
        // below, since map entries do not move.
        auto& registered = self->m_fileDescriptionToOperation[key];
        // An operation already at work keeps its item: the new object gets work of
        // its own rather than being left without results.
        if (registered && !registered->isExecuting() && !registered->isFinished()) {
            registered->setFile(file);
            registered->setQueuePriority(tov::OperationQueuePriority::Normal);
            return;
        }
        registered = self->makeOperation(file);
        registered->setQueuePriority(tov::OperationQueuePriority::Normal);
        self->m_queue->addOperation(registered);
    });
}

void ZKFileEoesWorkQueue::didFinishOperation(const std::shared_ptr<ZKFileEoesOperation>& operation)
{
    // Ended before the removal is posted: an addFile block that runs in between sees isFinished
    // and replaces the entry.
    operation->finishOperation();
    auto file = operation->file();
    if (!file)
        return;
    auto key = registryKey(file->filePath);
    auto self = shared_from_this();
    m_stackQueue->async([self, key, operation] {
        auto it = self->m_fileDescriptionToOperation.find(key);
        // The path may have been registered again while this operation ran. Comparing the pointers
        // keeps the newer operation's entry in place.
        if (it != self->m_fileDescriptionToOperation.end() && it->second == operation)
            self->m_fileDescriptionToOperation.erase(it);
    });
}

void ZKFileEoesWorkQueue::setPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file, tov::OperationQueuePriority priority)
{
    if (!file || file->filePath.empty())
        return;
    auto key = registryKey(file->filePath);
    auto self = shared_from_this();
    m_stackQueue->async([self, key, priority] {
        auto it = self->m_fileDescriptionToOperation.find(key);
        if (it != self->m_fileDescriptionToOperation.end())
            it->second->setQueuePriority(priority);
    });
}

void ZKFileEoesWorkQueue::setHighPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file)
{
    setPriorityForFile(file, tov::OperationQueuePriority::High);
}

void ZKFileEoesWorkQueue::setDefaultPriorityForFile(const std::shared_ptr<ZKFileEoesModel>& file)
{
    setPriorityForFile(file, tov::OperationQueuePriority::Low);
}

void ZKFileEoesWorkQueue::cancelAllFiles()
{
    auto self = shared_from_this();
    m_stackQueue->async([self] {
        // Operations queued by addFile blocks posted earlier are cancelled too; blocks posted
        // later start from an empty registry.
        self->m_queue->cancelAllOperations();
        self->m_fileDescriptionToOperation.clear();
    });
}

void ZKFileEoesWorkQueue::stop() { m_queue->setMaxConcurrentOperationCount(0); }

void ZKFileEoesWorkQueue::resume() { m_queue->setMaxConcurrentOperationCount(1); }
