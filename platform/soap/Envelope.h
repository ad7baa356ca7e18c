#pragma once
// SOAP 1.1 envelopes of one operation, written and read on pugixml with the registrations
// of the interface's module. Arguments go by position, one pointer per declared parameter
// (the C++ value of its type); `result` points to a value of the operation's result type.
//
// Remote-procedure style (the default): the body holds the operation's element in the
// interface namespace, one unqualified child per parameter with its xsi:type, arrays in the
// SOAP encoding, the result read from the element named by the return name ("return"
// unless registered). Document style: the operation's element in the interface namespace
// with the parameters in declaration order; an object's members are qualified by its
// type's namespace, a parameter registered unqualified and all it holds carry none; the
// result is read from the element "<operation>Result" unless registered otherwise.
// Multi-reference replies (href="#id") are followed. Readers never read past `body`.
#include "platform/soap/Registry.h"

#include <QByteArray>

#include <span>

namespace platform::soap {

QByteArray writeRequest(const InterfaceInfo& itf, const OperationDecl& op, std::span<void* const> args);

// Reads a reply: raises Fault for a SOAP fault, Error(Reply) for a body that is no SOAP
// envelope, misses the result element or holds a value that does not fit its type.
void readResponse(const InterfaceInfo& itf, const OperationDecl& op, const QByteArray& body,
                  std::span<void* const> args, void* result);

// The reply a service would give (for loopback services and measurements): the result and
// the values of the parameters passed by reference or out.
QByteArray writeResponse(const InterfaceInfo& itf, const OperationDecl& op, std::span<void* const> args,
                         const void* result);

// A SOAP 1.1 fault envelope.
QByteArray writeFault(const QString& faultCode, const QString& faultString, const QString& detail = {});

// True when the body parses as a SOAP envelope whose body holds a fault (raises it then).
void raiseIfFault(const QByteArray& body);

} // namespace platform::soap
