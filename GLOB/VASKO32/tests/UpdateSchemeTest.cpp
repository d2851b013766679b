/*
 * The tests drive the update scheme: a sender passes codes or messages to its registered
 * receivers, and an evaluator listens through links that carry an id. Receivers and evaluators
 * record what reaches them, so a test can compare the calls and their order as a whole. Much of
 * the attention goes to lifetime: either side may be destroyed first, even in the middle of a
 * report. The last two tests repeat this with several threads.
 */
#include "VASKO32/update/RbUpdateEvaluator.h"
#include "VASKO32/update/RbUpdateLink.h"
#include "VASKO32/update/RbUpdateMessage.h"
#include "VASKO32/update/RbUpdateReceiver.h"
#include "VASKO32/update/RbUpdateSender.h"

#include "LogToTempFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Writes "<name>:<code>" (or "<name>:msg") to a journal shared by the test;
// an optional action runs on each code update.
class CountingReceiver : public RbUpdateReceiver {
public:
    // The base constructor registers the receiver with the sender, so no AddReceiver call is
    // needed. With deleteWithSender at 0 the receiver stays the property of the test; 1 hands it
    // to the sender's destructor.
    CountingReceiver(RbUpdateSender* sender, std::string name, Journal* journal,
                     int deleteWithSender = 0)
        : RbUpdateReceiver(sender, deleteWithSender), m_name(std::move(name)), m_journal(journal)
    {
    }

    void OnUpdateReceived(int code) override
    {
        // The entry is written before the action runs, because an action may delete this receiver,
        // and its name and journal pointer with it.
        m_journal->push_back(m_name + ":" + std::to_string(code));
        if (onCode)
            onCode();
    }
    void OnUpdateReceived(RbUpdateMessage*) override { m_journal->push_back(m_name + ":msg"); }

    // Shows the base's pointer to the sender, which is expected to be null once that sender has
    // been destroyed.
    RbUpdateSender* Sender() const { return m_pSender; }

    std::function<void()> onCode;

private:
    std::string m_name;
    // Not owned; the journal has to outlive every call to this receiver.
    Journal* m_journal;
};

// Adds nothing to its base. Its address is what evaluators get as the master of an update.
class TestGenerator : public RbUpdateGenerator {
};

struct LinkEvent {
    std::string kind;  // "code", "msg" or "deleted"
    int linkId;
    CObject* master;
    int code;
    // Compares master by address, so expected events can name the very generator that reported.
    bool operator==(const LinkEvent&) const = default;
};

// Puts the three kinds of callback into one list, which keeps their order. The using declaration
// makes DestroyUpdateLink callable from the tests.
class RecordingEvaluator : public RbUpdateEvaluator {
public:
    using RbUpdateEvaluator::DestroyUpdateLink;
    std::vector<LinkEvent> events;

private:
    // This callback brings neither a master nor a code, so null and 0 fill their places.
    void OnDeleteReceived(int linkId) override { events.push_back({"deleted", linkId, nullptr, 0}); }
    void OnUpdateReceived(int linkId, CObject* master, RbUpdateMessage*) override
    {
        events.push_back({"msg", linkId, master, 0});
    }
    void OnUpdateReceived(int linkId, CObject* master, int code) override
    {
        events.push_back({"code", linkId, master, code});
    }
};

// Lowercase hexadecimal without prefix or padding; it has to match the way addresses appear in the
// log, since the tests search for whole lines.
std::string Hex(const void* object)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(object));
    return text;
}

class UpdateSchemeTest : public LogToTempFileTest {
protected:
    Journal journal;
};

TEST_F(UpdateSchemeTest, ReportsInOrderOfRegistrationWithDuplicates)
{
    RbUpdateSender sender(nullptr);
    sender.ReportUpdate(1);  // nobody listens: no effect

    CountingReceiver a(&sender, "a", &journal);
    CountingReceiver b(&sender, "b", &journal);
    sender.AddReceiver(&a);  // a second entry for a
    sender.ReportUpdate(3);
    // Receiver a is called once for each of its entries, at the place of each: first from its
    // constructor, last from AddReceiver.
    EXPECT_EQ(journal, (Journal{"a:3", "b:3", "a:3"}));

    journal.clear();
    sender.DeleteReceiver(&a);  // the first entry only
    RbUpdateMessage message;
    sender.ReportUpdate(&message);
    // With the first entry for a removed, the list is b, a, and that is the order of the calls.
    EXPECT_EQ(journal, (Journal{"b:msg", "a:msg"}));

    const std::string log = LogText();
    EXPECT_NE(log.find("Add Receiver: " + Hex(&a) + " in Sender " + Hex(&sender) + "\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Delete Receiver: " + Hex(&a) + " in Sender " + Hex(&sender) + "\r\n"),
              std::string::npos);
}

TEST_F(UpdateSchemeTest, ReceiverRegisteredTwiceLeavesNothingBehindWhenDestroyed)
{
    RbUpdateSender sender(nullptr);
    CountingReceiver stays(&sender, "stays", &journal);
    {
        // The destructor has to remove both entries. If one stayed, the report below would call an
        // object that no longer exists.
        CountingReceiver twice(&sender, "twice", &journal);
        sender.AddReceiver(&twice);
    }
    sender.ReportUpdate(1);
    EXPECT_EQ(journal, (Journal{"stays:1"}));
}

TEST_F(UpdateSchemeTest, SenderGoneDetachesPlainReceiversAndDeletesLinks)
{
    auto generator = std::make_unique<TestGenerator>();
    // The sender belongs to the generator, so resetting the generator further down destroys it
    // too.
    RbUpdateSender* sender = generator->GetUpdSnd();
    auto survivor = std::make_unique<CountingReceiver>(sender, "survivor", &journal);
    RecordingEvaluator evaluator;
    evaluator.CreateUpdateLink(7, sender);

    sender->ReportUpdate(1);
    EXPECT_EQ(evaluator.events, (std::vector<LinkEvent>{{"code", 7, generator.get(), 1}}));

    generator.reset();
    EXPECT_EQ(survivor->Sender(), nullptr);
    EXPECT_EQ(evaluator.events.back(), (LinkEvent{"deleted", 7, nullptr, 0}));
    // The link must have left the evaluator's list along with the sender. Destroying it again
    // finds nothing and adds no third event.
    evaluator.DestroyUpdateLink(7);  // already gone from the list
    EXPECT_EQ(evaluator.events.size(), 2u);

    // The text is built before the reset, while the pointer still yields the address.
    const std::string survivorLine = "~RbUpdateReceiver: " + Hex(survivor.get());
    survivor.reset();  // detached: calls no sender
    EXPECT_EQ(LogText().find(survivorLine), std::string::npos);
}

TEST_F(UpdateSchemeTest, DestroyUpdateLinkRemovesOnlyTheFirstLinkOfAnId)
{
    TestGenerator first, second;
    RecordingEvaluator evaluator;
    // Both links have the id 5 but different senders, so a report from each sender shows which
    // link is left.
    evaluator.CreateUpdateLink(5, first.GetUpdSnd());
    evaluator.CreateUpdateLink(5, second.GetUpdSnd());

    evaluator.DestroyUpdateLink(9);  // unknown: nothing happens
    first.GetUpdSnd()->ReportUpdate(1);
    ASSERT_EQ(evaluator.events.size(), 1u);

    evaluator.events.clear();
    evaluator.DestroyUpdateLink(5);
    first.GetUpdSnd()->ReportUpdate(1);
    RbUpdateMessage message;
    second.GetUpdSnd()->ReportUpdate(&message);
    // The missing "deleted" event also shows that a link dropped by its evaluator is not
    // announced; that callback is for a sender that goes away.
    EXPECT_EQ(evaluator.events, (std::vector<LinkEvent>{{"msg", 5, &second, 0}}));
}

TEST_F(UpdateSchemeTest, EvaluatorGoneUnregistersItsLinks)
{
    TestGenerator generator;
    CountingReceiver plain(generator.GetUpdSnd(), "plain", &journal);
    {
        // The evaluator leaves this scope with two links still registered. Its destructor must
        // take them out of the sender, or the report below would reach them.
        RecordingEvaluator evaluator;
        evaluator.CreateUpdateLink(1, generator.GetUpdSnd());
        evaluator.CreateUpdateLink(2, generator.GetUpdSnd());
    }
    generator.GetUpdSnd()->ReportUpdate(4);
    EXPECT_EQ(journal, (Journal{"plain:4"}));
}

TEST_F(UpdateSchemeTest, ReceiversDeletedDuringAReportAreNotCalledAgain)
{
    RbUpdateSender sender(nullptr);
    auto* self = new CountingReceiver(&sender, "self", &journal);
    CountingReceiver killer(&sender, "killer", &journal);
    auto* victim = new CountingReceiver(&sender, "victim", &journal);
    CountingReceiver last(&sender, "last", &journal);
    std::unique_ptr<CountingReceiver> added;

    self->onCode = [self] { delete self; };
    killer.onCode = [&] {
        // The second report runs this action again; the null check keeps it from deleting victim
        // twice and from replacing added.
        if (victim) {
            delete victim;
            victim = nullptr;
            added = std::make_unique<CountingReceiver>(&sender, "added", &journal);
        }
    };

    sender.ReportUpdate(1);
    // victim stands behind killer and is gone before its turn. added is registered during the
    // report and is not called until the next one.
    EXPECT_EQ(journal, (Journal{"self:1", "killer:1", "last:1"}));
    journal.clear();
    sender.ReportUpdate(2);
    EXPECT_EQ(journal, (Journal{"killer:2", "last:2", "added:2"}));
}

TEST_F(UpdateSchemeTest, SenderDestructionSurvivesReceiversThatDeleteOthers)
{
    Journal gone;
    // Registered with 1, so the sender's destructor deletes it. Its own destructor then deletes
    // another receiver of the same sender, which changes the list while the sender is working
    // through it.
    struct Noisy : RbUpdateReceiver {
        Noisy(RbUpdateSender* sender, Journal* gone, std::string name)
            : RbUpdateReceiver(sender, 1), m_gone(gone), m_name(std::move(name))
        {
        }
        ~Noisy() override
        {
            m_gone->push_back(m_name);
            delete partner;
        }
        Noisy* partner = nullptr;
        Journal* m_gone;
        std::string m_name;
    };
    auto* sender = new RbUpdateSender(nullptr);
    auto* first = new Noisy(sender, &gone, "first");
    new Noisy(sender, &gone, "middle");
    first->partner = new Noisy(sender, &gone, "partner");  // deleted by first, then skipped
    delete sender;
    // The order of registration is first, middle, partner. Deleting first logs its name and then
    // deletes partner, so middle comes last and partner must not be deleted a second time.
    EXPECT_EQ(gone, (Journal{"first", "partner", "middle"}));
}

// Two threads report while a third adds and removes receivers.
TEST_F(UpdateSchemeTest, ConcurrentReportsAndRegistrations)
{
    struct AtomicReceiver : RbUpdateReceiver {
        explicit AtomicReceiver(RbUpdateSender* sender) : RbUpdateReceiver(sender, 0) {}
        void OnUpdateReceived(int) override { ++calls; }
        // Atomic because both reporting threads can be inside OnUpdateReceived at the same time.
        std::atomic<int> calls{0};
    };
    constexpr int kReports = 2000;
    constexpr int kRounds = 100;

    // A receiver's constructor needs a sender. home serves the visitors for that and never
    // reports, so their counts come from shared alone.
    RbUpdateSender home(nullptr);
    RbUpdateSender shared(nullptr);
    AtomicReceiver permanent(&shared);
    std::vector<std::unique_ptr<AtomicReceiver>> visitors;
    for (int i = 0; i < 3; ++i)
        visitors.push_back(std::make_unique<AtomicReceiver>(&home));

    auto report = [&] {
        for (int i = 0; i < kReports; ++i)
            shared.ReportUpdate(1);
    };
    std::thread reporter1(report), reporter2(report);
    std::thread registrar([&] {
        for (int round = 0; round < kRounds; ++round) {
            for (auto& visitor : visitors)
                shared.AddReceiver(visitor.get());
            // Registered by its constructor and removed by its destructor at the end of each
            // round, so destruction also takes place while reports run.
            RbUpdateReceiver passing(&shared, 0);
            for (auto& visitor : visitors)
                shared.DeleteReceiver(visitor.get());
        }
    });
    reporter1.join();
    reporter2.join();
    registrar.join();

    // permanent is registered throughout and must get each report: 2 * 2000 = 4000 calls. A
    // visitor has at most one entry at a time, so 4000 is its upper limit; timing allows no lower
    // one.
    EXPECT_EQ(permanent.calls.load(), 2 * kReports);
    for (auto& visitor : visitors)
        EXPECT_LE(visitor->calls.load(), 2 * kReports);
}

// A port thread reports through a channel while another thread drops a link
// and destroys the evaluator: no report may reach it half destroyed.
TEST_F(UpdateSchemeTest, EvaluatorDestroyedWhileAPortThreadReports)
{
    class TallyEvaluator : public RbUpdateEvaluator {
    public:
        using RbUpdateEvaluator::DestroyUpdateLink;
        // Detach has to be called here, while the members still exist. By the time the base
        // destructor runs, m_lastLinkId has been freed, and a report arriving then would write
        // through it.
        ~TallyEvaluator() override { Detach(); }
        std::atomic<int> heard{0};

    private:
        void OnUpdateReceived(int linkId, CObject*, int) override
        {
            *m_lastLinkId = linkId;  // a member the derived destructor frees
            ++heard;
        }
        std::unique_ptr<int> m_lastLinkId = std::make_unique<int>();
    };
    constexpr int kRounds = 1000;

    TestGenerator channel;
    std::atomic<bool> stop{false};
    std::thread port([&] {
        while (!stop)
            channel.GetUpdSnd()->ReportUpdate(1);
    });
    for (int round = 0; round < kRounds; ++round) {
        auto evaluator = std::make_unique<TallyEvaluator>();
        evaluator->CreateUpdateLink(7, channel.GetUpdSnd());
        evaluator->CreateUpdateLink(9, channel.GetUpdSnd());
        // Waits until a report has come through, so the port thread is known to be running when
        // the destruction starts.
        while (evaluator->heard.load() == 0)
            std::this_thread::yield();
        std::thread destroyer([&] {
            // Only link 7 is dropped by hand. Link 9 is still registered when the evaluator is
            // destroyed, so both ways of removing a link meet running reports.
            evaluator->DestroyUpdateLink(7);
            evaluator.reset();
        });
        destroyer.join();
    }
    // The port thread uses channel and stop by reference, so it has to end before they go out of
    // scope.
    stop = true;
    port.join();
}

}  // namespace
