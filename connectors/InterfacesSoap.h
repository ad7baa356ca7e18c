#pragma once
// The SOAP interfaces and types of the connector units, registered once when the module
// loads (each unit's counter keeps a second start-up from registering twice).
namespace connectors {

void InicializaInterfacesSoap();
void FinalizaInterfacesSoap();   // the reverse order; nothing is unregistered

} // namespace connectors
