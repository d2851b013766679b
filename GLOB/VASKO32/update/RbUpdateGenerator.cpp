/*
 * Creates each generator's sender, with the generator itself as the master object.
 */
#include "VASKO32/update/RbUpdateGenerator.h"

#include "VASKO32/update/RbUpdateSender.h"

ZEB_IMPLEMENT_DYNAMIC(RbUpdateGenerator, CObject)

RbUpdateGenerator::RbUpdateGenerator() : m_pUpdateSender(std::make_unique<RbUpdateSender>(this))
{
}

RbUpdateGenerator::~RbUpdateGenerator() = default;
