#pragma once
// The exception family. Every exception carries its literal message and answers its class
// name, which log lines and error pages show. Thrown by value, caught by reference.
#include <exception>
#include <string>

namespace plat {

class Exception : public std::exception {
public:
  explicit Exception(std::string msg) : Message(std::move(msg)) {}
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override { return Message.c_str(); }
  // Throws a copy of this exception with its dynamic type.
  [[noreturn]] virtual void Raise() const { throw *this; }

  std::string Message;
};

} // namespace plat

// Declares an exception class with its name and base; constructors come from the base.
#define PLAT_EXCEPTION(E, Base)                                                                              \
  class E : public Base {                                                                                    \
  public:                                                                                                    \
    using inherited = Base;                                                                                  \
    using inherited::inherited;                                                                              \
    const char* ClassName() const override { return #E; }                                                    \
    [[noreturn]] void Raise() const override { throw *this; }                                                \
  };

namespace plat {

class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
  const char* ClassName() const override { return "EAbort"; }
  [[noreturn]] void Raise() const override { throw *this; }
};

PLAT_EXCEPTION(EConvertError, Exception)
PLAT_EXCEPTION(EListError, Exception)
PLAT_EXCEPTION(EStringListError, Exception)
PLAT_EXCEPTION(EInvalidCast, Exception)
PLAT_EXCEPTION(EInvalidOperation, Exception)
PLAT_EXCEPTION(EInvalidPointer, Exception)
PLAT_EXCEPTION(EComponentError, Exception)
PLAT_EXCEPTION(EArgumentException, Exception)
PLAT_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
PLAT_EXCEPTION(EVariantError, Exception)
PLAT_EXCEPTION(EOSError, Exception)
// Stream and file errors. OSError is the system's error number when the system refused the
// step (0 otherwise), so that a caller can tell a full or read-only disk from other failures.
class EStreamError : public Exception {
public:
  using inherited = Exception;
  explicit EStreamError(std::string msg, int osError = 0) : Exception(std::move(msg)), OSError(osError) {}
  const char* ClassName() const override { return "EStreamError"; }
  [[noreturn]] void Raise() const override { throw *this; }

  int OSError = 0;
};

PLAT_EXCEPTION(EFileStreamError, EStreamError)
PLAT_EXCEPTION(EFCreateError, EFileStreamError)
PLAT_EXCEPTION(EFOpenError, EFileStreamError)
PLAT_EXCEPTION(EFilerError, EStreamError)
PLAT_EXCEPTION(EReadError, EFilerError)
PLAT_EXCEPTION(EWriteError, EFilerError)
PLAT_EXCEPTION(EClassNotFound, EFilerError)
PLAT_EXCEPTION(EResNotFound, Exception)
PLAT_EXCEPTION(EEncodingError, Exception)
PLAT_EXCEPTION(ENotSupportedException, Exception)
PLAT_EXCEPTION(EAssertionFailed, Exception)

// Raises a silent EAbort.
[[noreturn]] inline void Abort() {
  throw EAbort();
}

} // namespace plat
