// libheif, and the video codecs behind it (x265, libde265, dav1d, libaom and
// the OpenMP runtime: a sixth of what the programs load), is opened at the
// first HEIF or AVIF picture instead of at every start of the programs: the
// functions of libheif the codec calls are defined here and forward to the
// library opened then. A missing library fails that picture, not the program.
#include "base/Errors.h"

#include <dlfcn.h>
#include <libheif/heif.h>

#include <string>

namespace {

// The name the library has had since its first stable release.
constexpr char LibraryName[] = "libheif.so.1";

// The one handle that the symbol lookups below go through. It is a function-local static, so the
// opening runs once even when several threads arrive together. If the opening throws, the static
// stays unset and the next call tries again.
void* Library()
{
    static void* const handle = [] {
        // RTLD_NOW resolves the functions the library needs at once, so a broken installation
        // fails here with a message and not in the middle of a decode. RTLD_LOCAL keeps its
        // symbols out of the global scope; lookups through the handle still find them.
        void* opened = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
            throw EReadError(std::string("HEIF and AVIF pictures need libheif, which cannot be loaded: ") + dlerror());
        // There is no matching dlclose: the function pointers the forwarders keep are valid only
        // while the library stays loaded.
        return opened;
    }();
    return handle;
}

// Looks a function up in the opened library. dlsym knows nothing of types, so the cast is right
// only when Function is the declared type of that very name; the forwarders take it from the
// libheif header by decltype. Searching through the handle finds the library's function and not
// the forwarder of the same name, which would call itself without end.
template <typename Function>
Function Real(const char* name)
{
    // The first lookup opens the library, so the exception for a missing libheif can come out of
    // here too.
    void* symbol = dlsym(Library(), name);
    if (!symbol)
        throw EReadError(std::string("The libheif found lacks ") + name);
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

extern "C" {

// The pattern of the forwarders: name, C linkage and signature are those of heif.h, so calls
// elsewhere in the program link to this definition, and the arguments pass through unchanged.
// Another libheif function needs a forwarder like this, or the program must link to the library
// itself.
struct heif_error heif_context_add_XMP_metadata(struct heif_context* a0, const struct heif_image_handle* a1, const void* a2, int a3)
{
    // The lookup runs on the first call; later calls go straight through the stored pointer. When
    // it throws, the real function has not been called and the next call looks again. The name
    // stands twice, as type and as string, and both must agree.
    static const auto real = Real<decltype(&heif_context_add_XMP_metadata)>("heif_context_add_XMP_metadata");
    return real(a0, a1, a2, a3);
}

// Functions are looked up one by one, so a library lacking one symbol fails only the calls that
// need it.
struct heif_error heif_context_add_exif_metadata(struct heif_context* a0, const struct heif_image_handle* a1, const void* a2, int a3)
{
    static const auto real = Real<decltype(&heif_context_add_exif_metadata)>("heif_context_add_exif_metadata");
    return real(a0, a1, a2, a3);
}

// The context is created inside the library and has to go back through heif_context_free.
struct heif_context* heif_context_alloc()
{
    static const auto real = Real<decltype(&heif_context_alloc)>("heif_context_alloc");
    return real();
}

struct heif_error heif_context_encode_image(struct heif_context* a0, const struct heif_image* a1, struct heif_encoder* a2, const struct heif_encoding_options* a3, struct heif_image_handle** a4)
{
    static const auto real = Real<decltype(&heif_context_encode_image)>("heif_context_encode_image");
    return real(a0, a1, a2, a3, a4);
}

void heif_context_free(struct heif_context* a0)
{
    static const auto real = Real<decltype(&heif_context_free)>("heif_context_free");
    real(a0);
}

struct heif_error heif_context_get_encoder_for_format(struct heif_context* a0, enum heif_compression_format a1, struct heif_encoder** a2)
{
    static const auto real = Real<decltype(&heif_context_get_encoder_for_format)>("heif_context_get_encoder_for_format");
    return real(a0, a1, a2);
}

struct heif_error heif_context_get_primary_image_handle(struct heif_context* a0, struct heif_image_handle** a1)
{
    static const auto real = Real<decltype(&heif_context_get_primary_image_handle)>("heif_context_get_primary_image_handle");
    return real(a0, a1);
}

// The library goes on reading from a1 after this returns, so those bytes must stay alive and
// unchanged until the context is freed.
struct heif_error heif_context_read_from_memory_without_copy(struct heif_context* a0, const void* a1, size_t a2, const struct heif_reading_options* a3)
{
    static const auto real = Real<decltype(&heif_context_read_from_memory_without_copy)>("heif_context_read_from_memory_without_copy");
    return real(a0, a1, a2, a3);
}

void heif_context_set_maximum_image_size_limit(struct heif_context* a0, int a1)
{
    static const auto real = Real<decltype(&heif_context_set_maximum_image_size_limit)>("heif_context_set_maximum_image_size_limit");
    real(a0, a1);
}

// The library calls back into the program through the writer a1, handing it a2, before this
// returns.
struct heif_error heif_context_write(struct heif_context* a0, struct heif_writer* a1, void* a2)
{
    static const auto real = Real<decltype(&heif_context_write)>("heif_context_write");
    return real(a0, a1, a2);
}

struct heif_error heif_decode_image(const struct heif_image_handle* a0, struct heif_image** a1, enum heif_colorspace a2, enum heif_chroma a3, const struct heif_decoding_options* a4)
{
    static const auto real = Real<decltype(&heif_decode_image)>("heif_decode_image");
    return real(a0, a1, a2, a3, a4);
}

// The library allocates the options itself, so their size and defaults fit the version loaded,
// even if the header is of another one.
struct heif_decoding_options* heif_decoding_options_alloc()
{
    static const auto real = Real<decltype(&heif_decoding_options_alloc)>("heif_decoding_options_alloc");
    return real();
}

void heif_decoding_options_free(struct heif_decoding_options* a0)
{
    static const auto real = Real<decltype(&heif_decoding_options_free)>("heif_decoding_options_free");
    real(a0);
}

// This goes through the same lookup as the rest, so calling it before anything else would load
// libheif just to shut it down.
void heif_deinit()
{
    static const auto real = Real<decltype(&heif_deinit)>("heif_deinit");
    real();
}

// Counterpart of heif_context_get_encoder_for_format, which hands the encoder over to its caller.
void heif_encoder_release(struct heif_encoder* a0)
{
    static const auto real = Real<decltype(&heif_encoder_release)>("heif_encoder_release");
    real(a0);
}

struct heif_error heif_encoder_set_lossy_quality(struct heif_encoder* a0, int a1)
{
    static const auto real = Real<decltype(&heif_encoder_set_lossy_quality)>("heif_encoder_set_lossy_quality");
    return real(a0, a1);
}

// The encoder chosen decides which parameter names exist. An unknown one shows in the returned
// heif_error, not as an exception: the forwarder itself throws only when the library or the symbol
// is missing.
struct heif_error heif_encoder_set_parameter(struct heif_encoder* a0, const char* a1, const char* a2)
{
    static const auto real = Real<decltype(&heif_encoder_set_parameter)>("heif_encoder_set_parameter");
    return real(a0, a1, a2);
}

struct heif_error heif_encoder_set_parameter_integer(struct heif_encoder* a0, const char* a1, int a2)
{
    static const auto real = Real<decltype(&heif_encoder_set_parameter_integer)>("heif_encoder_set_parameter_integer");
    return real(a0, a1, a2);
}

// An image fresh from heif_image_create has no planes; pixels can be written only after this has
// added one.
struct heif_error heif_image_add_plane(struct heif_image* a0, enum heif_channel a1, int a2, int a3, int a4)
{
    static const auto real = Real<decltype(&heif_image_add_plane)>("heif_image_add_plane");
    return real(a0, a1, a2, a3, a4);
}

struct heif_error heif_image_create(int a0, int a1, enum heif_colorspace a2, enum heif_chroma a3, struct heif_image** a4)
{
    static const auto real = Real<decltype(&heif_image_create)>("heif_image_create");
    return real(a0, a1, a2, a3, a4);
}

int heif_image_get_height(const struct heif_image* a0, enum heif_channel a1)
{
    static const auto real = Real<decltype(&heif_image_get_height)>("heif_image_get_height");
    return real(a0, a1);
}

// a2 receives the bytes from one row to the next. Padding can make that more than the width times
// the pixel size, so rows must be stepped by it.
uint8_t* heif_image_get_plane(struct heif_image* a0, enum heif_channel a1, int* a2)
{
    static const auto real = Real<decltype(&heif_image_get_plane)>("heif_image_get_plane");
    return real(a0, a1, a2);
}

const uint8_t* heif_image_get_plane_readonly(const struct heif_image* a0, enum heif_channel a1, int* a2)
{
    static const auto real = Real<decltype(&heif_image_get_plane_readonly)>("heif_image_get_plane_readonly");
    return real(a0, a1, a2);
}

int heif_image_get_width(const struct heif_image* a0, enum heif_channel a1)
{
    static const auto real = Real<decltype(&heif_image_get_width)>("heif_image_get_width");
    return real(a0, a1);
}

int heif_image_handle_get_chroma_bits_per_pixel(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_chroma_bits_per_pixel)>("heif_image_handle_get_chroma_bits_per_pixel");
    return real(a0);
}

enum heif_color_profile_type heif_image_handle_get_color_profile_type(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_color_profile_type)>("heif_image_handle_get_color_profile_type");
    return real(a0);
}

int heif_image_handle_get_height(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_height)>("heif_image_handle_get_height");
    return real(a0);
}

// The stored size, before rotation and cropping, while heif_image_handle_get_width gives the size
// after them: a picture stored as 4000 x 3000 with a quarter turn has 4000 here and 3000 there.
int heif_image_handle_get_ispe_width(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_ispe_width)>("heif_image_handle_get_ispe_width");
    return real(a0);
}

int heif_image_handle_get_ispe_height(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_ispe_height)>("heif_image_handle_get_ispe_height");
    return real(a0);
}

// a3 is the room in a2 and the result is the number of IDs written;
// heif_image_handle_get_number_of_metadata_blocks with the same filter tells how much room is
// needed.
int heif_image_handle_get_list_of_metadata_block_IDs(const struct heif_image_handle* a0, const char* a1, heif_item_id* a2, int a3)
{
    static const auto real = Real<decltype(&heif_image_handle_get_list_of_metadata_block_IDs)>("heif_image_handle_get_list_of_metadata_block_IDs");
    return real(a0, a1, a2, a3);
}

int heif_image_handle_get_list_of_thumbnail_IDs(const struct heif_image_handle* a0, heif_item_id* a1, int a2)
{
    static const auto real = Real<decltype(&heif_image_handle_get_list_of_thumbnail_IDs)>("heif_image_handle_get_list_of_thumbnail_IDs");
    return real(a0, a1, a2);
}

int heif_image_handle_get_luma_bits_per_pixel(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_luma_bits_per_pixel)>("heif_image_handle_get_luma_bits_per_pixel");
    return real(a0);
}

// No buffer length is passed, so a2 must hold at least what heif_image_handle_get_metadata_size
// reports for the same item.
struct heif_error heif_image_handle_get_metadata(const struct heif_image_handle* a0, heif_item_id a1, void* a2)
{
    static const auto real = Real<decltype(&heif_image_handle_get_metadata)>("heif_image_handle_get_metadata");
    return real(a0, a1, a2);
}

const char* heif_image_handle_get_metadata_content_type(const struct heif_image_handle* a0, heif_item_id a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_metadata_content_type)>("heif_image_handle_get_metadata_content_type");
    return real(a0, a1);
}

size_t heif_image_handle_get_metadata_size(const struct heif_image_handle* a0, heif_item_id a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_metadata_size)>("heif_image_handle_get_metadata_size");
    return real(a0, a1);
}

const char* heif_image_handle_get_metadata_type(const struct heif_image_handle* a0, heif_item_id a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_metadata_type)>("heif_image_handle_get_metadata_type");
    return real(a0, a1);
}

// On success the library allocates the profile put in a1, and the caller frees it with
// heif_nclx_color_profile_free.
struct heif_error heif_image_handle_get_nclx_color_profile(const struct heif_image_handle* a0, struct heif_color_profile_nclx** a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_nclx_color_profile)>("heif_image_handle_get_nclx_color_profile");
    return real(a0, a1);
}

int heif_image_handle_get_number_of_metadata_blocks(const struct heif_image_handle* a0, const char* a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_number_of_metadata_blocks)>("heif_image_handle_get_number_of_metadata_blocks");
    return real(a0, a1);
}

int heif_image_handle_get_number_of_thumbnails(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_number_of_thumbnails)>("heif_image_handle_get_number_of_thumbnails");
    return real(a0);
}

// a1 must have room for heif_image_handle_get_raw_color_profile_size bytes, as nothing here limits
// the copy.
struct heif_error heif_image_handle_get_raw_color_profile(const struct heif_image_handle* a0, void* a1)
{
    static const auto real = Real<decltype(&heif_image_handle_get_raw_color_profile)>("heif_image_handle_get_raw_color_profile");
    return real(a0, a1);
}

size_t heif_image_handle_get_raw_color_profile_size(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_raw_color_profile_size)>("heif_image_handle_get_raw_color_profile_size");
    return real(a0);
}

// The thumbnail gets a handle of its own, to be released apart from that of the main picture.
struct heif_error heif_image_handle_get_thumbnail(const struct heif_image_handle* a0, heif_item_id a1, struct heif_image_handle** a2)
{
    static const auto real = Real<decltype(&heif_image_handle_get_thumbnail)>("heif_image_handle_get_thumbnail");
    return real(a0, a1, a2);
}

int heif_image_handle_get_width(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_get_width)>("heif_image_handle_get_width");
    return real(a0);
}

int heif_image_handle_has_alpha_channel(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_has_alpha_channel)>("heif_image_handle_has_alpha_channel");
    return real(a0);
}

// Images decoded from a handle are separate objects and go back through heif_image_release.
void heif_image_handle_release(const struct heif_image_handle* a0)
{
    static const auto real = Real<decltype(&heif_image_handle_release)>("heif_image_handle_release");
    real(a0);
}

void heif_image_release(const struct heif_image* a0)
{
    static const auto real = Real<decltype(&heif_image_release)>("heif_image_release");
    real(a0);
}

struct heif_error heif_image_set_raw_color_profile(struct heif_image* a0, const char* a1, const void* a2, const size_t a3)
{
    static const auto real = Real<decltype(&heif_image_set_raw_color_profile)>("heif_image_set_raw_color_profile");
    return real(a0, a1, a2, a3);
}

// A null a0 asks libheif for its default parameters and is passed on as it is.
struct heif_error heif_init(struct heif_init_params* a0)
{
    static const auto real = Real<decltype(&heif_init)>("heif_init");
    return real(a0);
}

struct heif_color_profile_nclx* heif_nclx_color_profile_alloc()
{
    static const auto real = Real<decltype(&heif_nclx_color_profile_alloc)>("heif_nclx_color_profile_alloc");
    return real();
}

struct heif_error heif_image_set_nclx_color_profile(struct heif_image* a0, const struct heif_color_profile_nclx* a1)
{
    static const auto real = Real<decltype(&heif_image_set_nclx_color_profile)>("heif_image_set_nclx_color_profile");
    return real(a0, a1);
}

// Takes profiles from heif_nclx_color_profile_alloc as well as those read from a picture's handle.
void heif_nclx_color_profile_free(struct heif_color_profile_nclx* a0)
{
    static const auto real = Real<decltype(&heif_nclx_color_profile_free)>("heif_nclx_color_profile_free");
    real(a0);
}

}  // extern "C"
