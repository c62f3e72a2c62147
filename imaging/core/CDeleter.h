// Owning a C library's object with std::unique_ptr: the library's own free
// function as the deleter.
#pragma once

template <auto Free>
struct CDeleter {
    template <class T>
    void operator()(T* object) const { Free(object); }
};
