#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one family of failures. Lower layers throw these with the fixed text that the
// window shows; only the window's top level catches and displays them.
class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  ~Exception() override;

  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// Each kind below exists so that callers can tell failures apart; the message carries the text.
#define VANTELO_EXCEPTION(Name, Base) \
  class Name : public Base {          \
   public:                            \
    using Base::Base;                 \
  };

VANTELO_EXCEPTION(EConvertError, Exception)       // text that is not a number or size
VANTELO_EXCEPTION(EInvalidCast, Exception)        // an object of the wrong class
VANTELO_EXCEPTION(EArgumentException, Exception)  // an argument out of its domain
VANTELO_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
VANTELO_EXCEPTION(EMathError, Exception)
VANTELO_EXCEPTION(EOutOfMemory, Exception)  // "Out of memory": a picture too big to hold
VANTELO_EXCEPTION(EZeroDivide, EMathError)  // "Floating point division by zero"
VANTELO_EXCEPTION(EInvalidOp, EMathError)   // "Invalid floating point operation"
VANTELO_EXCEPTION(EStreamError, Exception)
VANTELO_EXCEPTION(EFCreateError, EStreamError)  // a file that cannot be created
VANTELO_EXCEPTION(EFilerError, EStreamError)
VANTELO_EXCEPTION(EReadError, EFilerError)      // component reading
VANTELO_EXCEPTION(EClassNotFound, EFilerError)  // "Class %s not found"
VANTELO_EXCEPTION(EParserError, Exception)      // component text parsing, "%s on line %d"
VANTELO_EXCEPTION(EComponentError, Exception)   // component names
VANTELO_EXCEPTION(EInvalidGraphic, Exception)   // picture loading and saving

#undef VANTELO_EXCEPTION

// The text that the error box shows for a failure's message: a full stop is added when the
// last character's code is above that of ".", so messages read as sentences. The headless
// companion prints failures the same way.
QString ErrorBoxText(const QString& message);

// Raises EArgumentOutOfRangeException with its fixed text "Argument out of range".
[[noreturn]] void RaiseArgumentOutOfRange();

// Fills %s and %d placeholders in order, as the fixed texts are written with them.
QString Format(const QString& pattern, std::initializer_list<QString> args);
