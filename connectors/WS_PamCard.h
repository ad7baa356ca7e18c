#pragma once
// Freight-payment service (interface WSTransacional): registered at start-up, called by no
// screen. Every member travels only once assigned.
#include "platform/soap/Registry.h"
#include "platform/soap/Types.h"

#include <QString>

#include <memory>
#include <vector>

namespace WS_PamCard {

inline constexpr const char* Modulo = "WS_PamCard";
// The provider's service namespace, as its published service description declares it.
inline constexpr const char* Namespace = "http://webservice.pamcard.jee.pamcary.com.br";

class fieldTO : public platform::soap::TRemotable {
public:
    platform::soap::Opt<QString> key;
    platform::soap::Opt<QString> value;
    KORVA_SOAP_CLASS(fieldTO)
};

using responseTO = std::vector<std::unique_ptr<fieldTO>>;

// Destroying a request destroys the fieldTO items of its fields.
class requestTO : public platform::soap::TRemotable {
public:
    platform::soap::Opt<QString> context;
    platform::soap::Opt<responseTO> fields;
    KORVA_SOAP_CLASS(requestTO)
};

class WSTransacional {
public:
    virtual ~WSTransacional() = default;
    virtual responseTO execute(const requestTO* arg0) = 0;
};

const platform::soap::InterfaceInfo& WSTransacional_Info();

void Initialization();
void Finalization();

} // namespace WS_PamCard
