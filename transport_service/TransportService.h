#pragma once
// The transport-service client: its modules, each the client side of one endpoint of the
// service, with its own registry (a type name shared by two modules is two classes).
namespace transport_service {

// Registers every module when the library loads, in the order cargo, NF-e, CT-e, manifest;
// a second run registers nothing more.
void InicializaModulos();
// Undoes one run of InicializaModulos (in the reverse order): the modules only count back.
void FinalizaModulos();

} // namespace transport_service
