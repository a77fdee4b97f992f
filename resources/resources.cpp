// The resource library is data; this file gives the library a translation unit.
