#pragma once

#include "COMM/connections/Connection.h"
#include "COMM/jobs/CommRes.h"
#include "PLATFORM/sync/Event.h"

#include <gtest/gtest.h>

#include <string>

namespace commtest {

// A job started on a connection whose end a test waits for (connection jobs
// set the event only at their end).
struct AsyncJob {
    CEvent event{false, true};
    DWORD word = 0;
    CommResTp res{&event, &word};
    DWORD started = 0;

    DWORD Start(CConnection* conn, const std::string& request, DWORD timeout, int deviceAddress = -1)
    {
        std::string copy = request;
        return conn->StartJob(copy.data(), DWORD(copy.size()), nullptr, res, timeout, nullptr, deviceAddress, -1);
    }
    bool Ended(DWORD ms) { return event.Wait(ms) == WAIT_OBJECT_0; }
    DWORD Result(DWORD ms = 20000)
    {
        EXPECT_TRUE(Ended(ms)) << "the job did not end";
        return res.m_EndResult;
    }
    std::string Reply() const
    {
        return std::string(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    }
};

// An open or close job of a port: no caller word, so only the end sets the event.
struct PortJob {
    CEvent event{false, true};
    CommResTp res{&event};

    bool Ended(DWORD ms) { return event.Wait(ms) == WAIT_OBJECT_0; }
    DWORD Result(DWORD ms = 20000)
    {
        EXPECT_TRUE(Ended(ms)) << "the job did not end";
        return res.m_EndResult;
    }
};

}  // namespace commtest
