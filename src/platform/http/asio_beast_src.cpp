// The one translation unit that compiles Asio, its TLS layer and Beast (separate compilation),
// so that the other units only include their declarations.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
