/*
 * Checks how a reachability status is worked out and how changes to it are announced. The first
 * test feeds made-up route tables and interface states to the parser; the others build monitors on
 * a probe the test controls, and lay device settings and an override over it. Change notifications
 * are counted by a recorder while the test moves the main run loop forward, since a polled change
 * becomes visible when the next poll runs.
 */
#include "platform/services/Reachability.h"
#include "platform/services/NetworkRoutes.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Put ahead of each case's rows, so the parser gets a table shaped like the one Linux keeps, with
// its heading line first.
constexpr const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one row in the heading's column order. Destination, flags and mask are hexadecimal text;
// a default route has zeros for both destination and mask, and the lowest flag bit says the route
// is up. The gateway and the counters are the same in each row.
std::string route(const std::string& name, const std::string& destination, const std::string& flags, const std::string& mask)
{
    return name + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

// Counts the monitor's change notifications and remembers the last status.
struct ChangeRecorder {
    // Subscribes at once, so build it before the change to be counted. The callback holds this, so
    // the recorder must stay at its address while it is subscribed.
    explicit ChangeRecorder(std::function<void(const Notification&)> extra = {})
    {
        token = NotificationCenter::defaultCenter()->addObserverForName(Reachability::kReachabilityChangedNotification, nullptr,
            [this, extra](const Notification& notification) {
                ++count;
                // Read before the extra callback runs, because that callback may release the
                // monitor the notification carries.
                last = notification.objectAs<Reachability>()->currentReachabilityStatus();
                if (extra)
                    extra(notification);
            });
    }
    ObserverToken token;
    int count { 0 };
    NetworkReachability last { NetworkReachability::NotReachable };
};

} // namespace

TEST(NetworkRoutes, ReachableOnlyThroughAnUpInterfaceWithADefaultRoute)
{
    // Stands in for the machine's interfaces: eth1 alone is down and wlan0 alone is wireless. For
    // eth0 and wwan0 the answers are identical, so the parser can tell wired from cellular by the
    // name alone.
    auto lookup = [](const std::string& name) {
        NetworkRoutes::InterfaceState state;
        state.up = name != "eth1";
        state.wireless = name == "wlan0";
        return state;
    };
    struct Case {
        const char* name;
        std::string table;
        NetworkReachability expected;
    };
    // Most rows differ from the first in one respect. Flags 0003 have the up bit and 0002 lack it;
    // eth1 has a good route but is down; lo is reported up, so it has to be refused for being the
    // loopback. In the two-row table the scan must go on past the down interface to reach wwan0.
    const Case cases[] = {
        { "wired default route", route("eth0", "00000000", "0003", "00000000"), NetworkReachability::ViaWiFi },
        { "wireless default route", route("wlan0", "00000000", "0003", "00000000"), NetworkReachability::ViaWiFi },
        { "mobile broadband", route("wwan0", "00000000", "0003", "00000000"), NetworkReachability::ViaCellular },
        { "only a local subnet", route("eth0", "000200C0", "0001", "00FFFFFF"), NetworkReachability::NotReachable },
        { "default route not up", route("eth0", "00000000", "0002", "00000000"), NetworkReachability::NotReachable },
        { "interface down", route("eth1", "00000000", "0003", "00000000"), NetworkReachability::NotReachable },
        { "down interface first, then an up one", route("eth1", "00000000", "0003", "00000000") + route("wwan0", "00000000", "0003", "00000000"), NetworkReachability::ViaCellular },
        { "loopback never counts", route("lo", "00000000", "0003", "00000000"), NetworkReachability::NotReachable },
        { "garbage lines", "nonsense\n\n", NetworkReachability::NotReachable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkRoutes::statusFromRouteTable(kHeader + c.table, lookup), c.expected);
    }
}

TEST(Reachability, TestOverrideBeatsDeviceSettingsWhichBeatTheMachine)
{
    // The probe answers WiFi throughout, so a different status must come from a layer above it.
    // The first check needs no network setting to be in force.
    auto monitor = Reachability::create([] { return NetworkReachability::ViaWiFi; });
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkReachability::ViaWiFi);
    test::setDeviceSettings({ { "network", "none" } });
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::deviceStatus(), NetworkReachability::NotReachable);
    // The "none" setting is still in place here, so the override is seen to win over it.
    monitor->setStatusOverride(NetworkReachability::ViaCellular);
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkReachability::ViaCellular);
    // An empty optional removes the override and hands the answer back to the device settings.
    monitor->setStatusOverride(std::nullopt);
    test::setDeviceSettings({ { "network", "cellular" } });
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkReachability::ViaCellular);
}

TEST(Reachability, NotifierPostsOnceForEachChangeOnTheMainLoop)
{
    // The probe reads this variable by reference, so the test changes the network by assigning to
    // it. Declared before the monitor so that it outlives it.
    NetworkReachability machine = NetworkReachability::NotReachable;
    auto monitor = Reachability::create([&machine] { return machine; });
    ChangeRecorder changes;
    monitor->startNotifier();

    // Polls run during this time but find the status the monitor started with.
    RunLoop::main().advance(5);
    EXPECT_EQ(changes.count, 0) << "no change, no notification";

    machine = NetworkReachability::ViaWiFi;
    EXPECT_EQ(changes.count, 0) << "the change is seen by the next poll, never synchronously";
    // One full interval, enough for one poll to see the new value.
    RunLoop::main().advance(Reachability::kPollInterval);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.last, NetworkReachability::ViaWiFi);
    // Further polls find WiFi again; a status equal to the last one announced is not posted a
    // second time.
    RunLoop::main().advance(5);
    EXPECT_EQ(changes.count, 1);

    // A device-settings change is a change too.
    test::setDeviceSettings({ { "network", "none" } });
    RunLoop::main().advance(Reachability::kPollInterval);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(changes.last, NetworkReachability::NotReachable);

    // A test override posts on the next loop turn, without waiting for the poll.
    monitor->setStatusOverride(NetworkReachability::ViaCellular);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(changes.last, NetworkReachability::ViaCellular);

    // Stopped before the override moves from cellular to not reachable, a change that would
    // otherwise be posted.
    monitor->stopNotifier();
    monitor->setStatusOverride(NetworkReachability::NotReachable);
    RunLoop::main().advance(5);
    EXPECT_EQ(changes.count, 3) << "a stopped notifier says nothing";
}

TEST(Reachability, AnObserverMayDropTheMonitorWhileNotified)
{
    NetworkReachability machine = NetworkReachability::NotReachable;
    auto monitor = Reachability::create([&machine] { return machine; });
    // Lets the test see whether the monitor is gone without keeping it alive.
    std::weak_ptr<Reachability> weakMonitor = monitor;
    // Releases the test's own reference from inside the notification, so the monitor has to last
    // until its post has finished without relying on its caller.
    ChangeRecorder changes([&monitor](const Notification&) { monitor.reset(); });
    monitor->startNotifier();
    machine = NetworkReachability::ViaWiFi;
    RunLoop::main().advance(Reachability::kPollInterval);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(weakMonitor.expired());
    // A further change, which a poll left running would pick up and post.
    machine = NetworkReachability::NotReachable;
    RunLoop::main().advance(5);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u) << "the poll timer ends with its monitor";
}

TEST(Reachability, MachineStatusReadsTheRealRouteTable)
{
    // Whatever this machine's state, reading it must work and agree with the monitor.
    auto monitor = Reachability::reachabilityForInternetConnection();
    // No expected value can be written down, so two readings are compared. An override or a
    // network setting would take the place of the machine's status and must not be in force.
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkRoutes::machineStatus());
}
