/*
 * Releases the process-wide resources of the port classes in a fixed order, with CPort last.
 */
#include "COMM/ports/CommRelease.h"

#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/redirector/RedirPort.h"

#include <mutex>

void ReleaseCommAPI()
{
    static std::once_flag released;
    // A second caller arriving during the release waits here until it has finished.
    std::call_once(released, [] {
        CRedirPort::ReleaseAPI();
        CTCPPort::ReleaseAPI();
        CDLSocket::ReleaseAPI();
        CProfiBusDPV1Port::ReleaseAPI();
        CProfiBusDPPort::ReleaseAPI();
        CTAPIPort::ReleaseAPI();
        CPort::ReleaseAPI();
    });
}
